// The real program as a door: DOOR32.SYS and its faults, a caller without ANSI, the signals, a
// BBS's pipes and an sshd's pty on standard input and output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "host/line/tests/tcp_pair.h"
#include "testing/child_process.h"
#include "testing/telnet_caller.h"
#include "testing/test_files.h"

namespace vz {
namespace {

using namespace std::chrono_literals;
using testing::CallerPlays;
using testing::Child;
using testing::ChildSetup;
using testing::TelnetCaller;

// The descriptor the drop files name for the caller's socket.
constexpr int kHandle = 3;
// How long a door may take to come to what is waited for before it counts as hung: generous for
// a busy machine and a sanitizer's build, and well short of the minute a caller that takes
// nothing is given.
constexpr std::chrono::milliseconds kHangGuard = 30s;

std::string DropFile(int comm_type, int handle, int minutes, int emulation,
                     const std::string& user = "Quill") {
  return std::to_string(comm_type) + "\r\n" + std::to_string(handle) +
         "\r\n38400\r\nLantern BBS 2.10\r\n17\r\nAda Q\r\n" + user + "\r\n30\r\n" +
         std::to_string(minutes) + "\r\n" + std::to_string(emulation) + "\r\n4\r\n";
}

struct SocketPair {
  SocketPair() { ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds); }
  ~SocketPair() {
    for (int fd : fds) {
      if (fd >= 0) ::close(fd);
    }
  }
  // The caller's end, for a TelnetCaller to own.
  int TakeCallerEnd() { return std::exchange(fds[1], -1); }
  int fds[2] = {-1, -1};
};

std::vector<std::string> Door32(const testing::TempDir& dir) {
  return {VORTZINE_BINARY, "--door32", dir.File("DOOR32.SYS"), "--issue", VZ_ISSUE_DIR};
}

// The real program as a door, the caller's line as the descriptors given, its standard error
// into the test's directory.
Child StartDoor(const std::vector<std::string>& argv,
                const std::vector<std::pair<int, int>>& descriptors, const testing::TempDir& dir) {
  ChildSetup setup;
  setup.descriptors = descriptors;
  setup.stderr_path = dir.File("errors");
  return Child::Start(argv, setup);
}

std::string Errors(const testing::TempDir& dir) {
  return testing::ReadFile(dir.File("errors"));
}

// Pumps the caller until `done` or the deadline; false when the deadline came first.
template <typename Done>
bool PumpUntil(TelnetCaller& caller, Done done, std::chrono::milliseconds limit = kHangGuard) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    caller.Pump(10);
  }
  return true;
}

TEST(DoorProgram, ADropFileOrLineItCannotUseIsOneLineAndCode2) {
  testing::TempDir dir;
  const int plain = ::open(dir.File("plain").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
  int pipe_fds[2];
  ASSERT_EQ(::pipe2(pipe_fds, O_CLOEXEC), 0);
  SocketPair socket;
  const struct {
    std::string drop;  // empty: no drop file at all
    int given;         // the descriptor the child gets as kHandle, -1 none
    std::string error;
  } cases[] = {
      {"", -1, "cannot read drop file " + dir.File("DOOR32.SYS") + ": no such file"},
      {"2\r\n3\r\n", -1,
       dir.File("DOOR32.SYS") + ":3: the file ends after 2 lines; a DOOR32.SYS has 11"},
      {DropFile(2, kHandle, 30, 1), -1,
       "the caller's line, the telnet socket (descriptor 3 of " + dir.File("DOOR32.SYS") +
           "), is not open"},
      {DropFile(2, kHandle, 30, 1), plain,
       "the caller's line, the telnet socket (descriptor 3 of " + dir.File("DOOR32.SYS") +
           "), is a regular file"},
      {DropFile(2, kHandle, 30, 1), pipe_fds[0],
       "the caller's line, the telnet socket (descriptor 3 of " + dir.File("DOOR32.SYS") +
           "), is not a socket"},
      {DropFile(1, kHandle, 30, 1), socket.fds[0],
       "the caller's line, the serial line (descriptor 3 of " + dir.File("DOOR32.SYS") +
           "), is not a terminal"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(dir.File("DOOR32.SYS"));
    if (!c.drop.empty()) std::ofstream(dir.File("DOOR32.SYS"), std::ios::binary) << c.drop;
    std::vector<std::pair<int, int>> fds;
    if (c.given >= 0) fds.emplace_back(c.given, kHandle);
    Child door = StartDoor(Door32(dir), fds, dir);
    EXPECT_EQ(door.Wait(kHangGuard), 2) << c.error;
    EXPECT_EQ(Errors(dir), "vortzine: " + c.error + "\n");
  }
  ::close(plain);
  ::close(pipe_fds[0]);
  ::close(pipe_fds[1]);
}

// A shelf with no issue in it is refused before the caller is greeted.
TEST(DoorProgram, AShelfWithoutAnIssueIsOneLineAndCode2) {
  testing::TempDir dir;
  std::filesystem::create_directories(dir.File("shelf/notes"));
  SocketPair socket;
  Child door = StartDoor({VORTZINE_BINARY, "--door", "--shelf", dir.File("shelf")},
                         {{socket.fds[0], 0}, {socket.fds[0], 1}}, dir);
  EXPECT_EQ(door.Wait(kHangGuard), 2);
  EXPECT_EQ(Errors(dir), "vortzine: " + dir.File("shelf") +
                             " holds no issue (a folder with issue.toml or VORTZINE.TAB)\n");
}

// Descriptors 0-2 as the comm handle. 0 and 1 are the caller's line when the BBS hands it over
// as both, as inetd does; otherwise they are the door's own, as standard error always is: under
// systemd standard output and error are the journal's socket, and the caller's screen would go
// into the log.
TEST(DoorProgram, AHandleOf0To2IsTheCallersLineOnlyAsStandardInputAndOutputTogether) {
  enum class Line { kNull, kCaller, kJournal };
  const std::string not_same = " which is not the same line as its standard ";
  const struct {
    const char* what;
    int handle;
    Line in;
    Line out;
    std::string fault;  // after "PATH:2: the comm handle N is the door's "; empty: it runs
  } cases[] = {
      {"standard error, the journal", 2, Line::kNull, Line::kJournal,
       "standard error, never a caller's line"},
      {"standard error, beside the caller on 0 and 1", 2, Line::kCaller, Line::kCaller,
       "standard error, never a caller's line"},
      {"standard output, the journal", 1, Line::kNull, Line::kJournal,
       "standard output," + not_same + "input: a caller's line on 0 or 1 is handed over as both"},
      {"standard input alone", 0, Line::kCaller, Line::kJournal,
       "standard input," + not_same + "output: a caller's line on 0 or 1 is handed over as both"},
      {"0, inetd's socket on 0 and 1", 0, Line::kCaller, Line::kCaller, ""},
      {"1, inetd's socket on 0 and 1", 1, Line::kCaller, Line::kCaller, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    std::ofstream(dir.File("DOOR32.SYS"), std::ios::binary) << DropFile(2, c.handle, 30, 1);
    SocketPair caller_line, journal;
    const auto given = [&](Line line) {
      return line == Line::kCaller ? caller_line.fds[0] : journal.fds[0];
    };
    ChildSetup setup;
    if (c.in != Line::kNull) setup.descriptors.emplace_back(given(c.in), 0);
    setup.descriptors.emplace_back(given(c.out), 1);
    setup.descriptors.emplace_back(journal.fds[0], 2);
    Child door = Child::Start(Door32(dir), setup);
    ::close(std::exchange(caller_line.fds[0], -1));
    ::close(std::exchange(journal.fds[0], -1));
    TelnetCaller caller(caller_line.TakeCallerEnd(), CallerPlays{});
    if (c.fault.empty()) {
      EXPECT_TRUE(PumpUntil(caller, [&] { return FirstFrameCame(caller); }));
      ::kill(door.pid, SIGTERM);
      EXPECT_EQ(door.Wait(kHangGuard), 128 + SIGTERM);
    } else {
      EXPECT_EQ(door.Wait(kHangGuard), 2);
    }
    std::string logged;
    char buffer[4096];
    for (ssize_t n; (n = ::read(journal.fds[1], buffer, sizeof buffer)) > 0;) {
      logged.append(buffer, static_cast<std::size_t>(n));
    }
    // Cut, so that a screen sent into the log does not flood the failure.
    logged.resize(std::min<std::size_t>(logged.size(), 400));
    if (c.fault.empty()) {
      EXPECT_TRUE(
          std::regex_match(logged, std::regex("(vortzine: a caller (came|went): [^\x1b\n]*\n){2}")))
          << "the door's own lines, nothing of the caller's screen in the log: " << logged;
    } else {
      EXPECT_EQ(logged, "vortzine: " + dir.File("DOOR32.SYS") + ":2: the comm handle " +
                            std::to_string(c.handle) + " is the door's " + c.fault + "\n");
      EXPECT_TRUE(PumpUntil(caller, [&] { return caller.closed(); }));
      EXPECT_EQ(caller.raw(), "") << "nothing sent to the caller";
    }
  }
}

// The refusal's lines keep to 79 columns, broken between words, however long the handle.
TEST(DoorProgram, ACallerWithoutAnsiIsRefusedPolitely) {
  for (const std::string user : {"Quill", "Bartholomew the Magnificent, Node Seven"}) {
    testing::TempDir dir;
    std::ofstream(dir.File("DOOR32.SYS"), std::ios::binary) << DropFile(2, kHandle, 30, 0, user);
    SocketPair socket;
    Child door = StartDoor(Door32(dir), {{socket.fds[0], kHandle}}, dir);
    ::close(std::exchange(socket.fds[0], -1));
    TelnetCaller caller(socket.TakeCallerEnd(), CallerPlays{});
    EXPECT_EQ(door.Wait(kHangGuard), 0);
    EXPECT_TRUE(PumpUntil(caller, [&] { return caller.closed(); }));
    std::string joined;  // the lines joined again, to read as one text
    std::size_t at = 0;
    while (at < caller.data().size()) {
      const std::size_t end = std::min(caller.data().find("\r\n", at), caller.data().size());
      const std::string line = caller.data().substr(at, end - at);
      EXPECT_LE(line.size(), 79u) << line;
      EXPECT_EQ(line.find('\n'), std::string::npos) << "lines end with CR LF";
      if (!line.empty()) joined += (joined.empty() ? "" : " ") + line;
      at = end + 2;
    }
    EXPECT_NE(joined.find("Sorry, " + user + ": Vortzine is a magazine of ANSI screens"),
              std::string::npos)
        << caller.data();
    EXPECT_NE(joined.find("come back - we would be glad to see you."), std::string::npos);
    EXPECT_EQ(caller.data().find('\x1b'), std::string::npos) << "no ANSI sent to it";
    EXPECT_EQ(caller.raw(), caller.data()) << "nor telnet";
    EXPECT_EQ(Errors(dir), "");
  }
}

// Two lines on standard error (the journal) for each caller: who came, on what terminal, and
// how they went. A drop file's caller by handle and node, a telnet caller by address.
TEST(DoorProgram, ACallerComingAndGoingIsTwoLinesOnStandardError) {
  CallerPlays xterm;
  xterm.utf8 = true;
  xterm.ice = true;
  xterm.terminal_type = "XTERM-256COLOR";
  xterm.columns = 100;
  xterm.rows = 30;
  for (const bool drop_file : {true, false}) {
    testing::TempDir dir;
    std::ofstream(dir.File("DOOR32.SYS"), std::ios::binary) << DropFile(2, kHandle, 30, 1);
    testing::TcpPair tcp;
    ASSERT_GE(tcp.door, 0);
    const std::vector<std::string> argv =
        drop_file ? Door32(dir)
                  : std::vector<std::string>{VORTZINE_BINARY, "--door", "--issue", VZ_ISSUE_DIR};
    Child door =
        StartDoor(argv,
                  drop_file ? std::vector<std::pair<int, int>>{{tcp.door, kHandle}}
                            : std::vector<std::pair<int, int>>{{tcp.door, 0}, {tcp.door, 1}},
                  dir);
    ::close(std::exchange(tcp.door, -1));
    TelnetCaller caller(std::exchange(tcp.caller, -1), drop_file ? xterm : CallerPlays{});
    ASSERT_TRUE(PumpUntil(caller, [&] { return FirstFrameCame(caller); }));
    caller.HangUp();
    EXPECT_EQ(door.Wait(kHangGuard), 5);
    const std::string came =
        // The terminal type is there when its answer came within the greeting.
        drop_file ? "Quill on node 4, terminal (XTERM-256COLOR|unnamed), 100x30, UTF-8, iCE colours"
                  : "127\\.0\\.0\\.1 port [0-9]+, terminal (ANSI|unnamed), 80x25, code page 437";
    EXPECT_TRUE(std::regex_match(
        Errors(dir),
        std::regex("vortzine: a caller came: " + came +
                   "\n"
                   "vortzine: a caller went: carrier lost \\(hung up, a cut line or taking "
                   "nothing\\), after [0-9]+\\.[0-9] minutes, [1-9][0-9]+ bytes sent\n")))
        << Errors(dir);
  }
}

// SIGTERM and SIGHUP end the door with their codes, without waiting for the caller; the line is
// closed behind it.
TEST(DoorProgram, SignalsEndTheDoorWithTheirCodes) {
  for (const int signal : {SIGTERM, SIGHUP}) {
    testing::TempDir dir;
    std::ofstream(dir.File("DOOR32.SYS"), std::ios::binary) << DropFile(2, kHandle, 30, 1);
    SocketPair socket;
    Child door = StartDoor(Door32(dir), {{socket.fds[0], kHandle}}, dir);
    ::close(std::exchange(socket.fds[0], -1));
    TelnetCaller caller(socket.TakeCallerEnd(), CallerPlays{});
    ASSERT_TRUE(PumpUntil(caller, [&] { return FirstFrameCame(caller); }));
    const auto sent = std::chrono::steady_clock::now();
    ::kill(door.pid, signal);
    EXPECT_EQ(door.Wait(kHangGuard), 128 + signal);
    EXPECT_LT(std::chrono::steady_clock::now() - sent, kHangGuard)
        << "without waiting out the minute a caller that takes nothing is given";
    EXPECT_TRUE(PumpUntil(caller, [&] { return caller.closed(); }));
  }
}

// A BBS that runs doors on standard input and output through pipes: bytes as they are, no
// telnet; the caller's end of input is a hang-up.
TEST(DoorProgram, OnPipesTheDoorSpeaksNoTelnetAndTheirEndIsAHangUp) {
  int to_door[2], from_door[2];
  ASSERT_EQ(::pipe2(to_door, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(from_door, O_CLOEXEC), 0);
  testing::TempDir dir;
  Child door = StartDoor({VORTZINE_BINARY, "--door", "--issue", VZ_ISSUE_DIR},
                         {{to_door[0], 0}, {from_door[1], 1}}, dir);
  ::close(to_door[0]);
  ::close(from_door[1]);
  std::string got;
  char buffer[4096];
  const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
  while (got.find("\x1b[?7l") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    const ssize_t n = ::read(from_door[0], buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  EXPECT_EQ(got.find('\xFF'), std::string::npos) << "no IAC";
  EXPECT_TRUE(got.starts_with("\x1b[0m\x1b[2J\x1b[1;1H")) << "the questions first";
  ::close(to_door[1]);
  EXPECT_EQ(door.Wait(kHangGuard), 5);
  ::close(from_door[0]);
}

// sshd's ForceCommand gives the door a pty: raw while it runs, as it was after; a terminal
// that answers as UTF-8 gets UTF-8; Ctrl-C is Ctrl-Break.
TEST(DoorProgram, OnAPtyTheTerminalIsRawWhileItRunsAndCtrlCIsCtrlBreak) {
  int master = -1, slave = -1;
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, &size), 0);
  ::fcntl(master, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave, F_SETFD, FD_CLOEXEC);
  termios before{};
  ::tcgetattr(slave, &before);
  testing::TempDir dir;
  Child door = StartDoor({VORTZINE_BINARY, "--door", "--issue", VZ_ISSUE_DIR},
                         {{slave, 0}, {slave, 1}}, dir);
  std::string got;
  char buffer[4096];
  int answered = 0;
  const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
  // Until a box-drawing character of the intro arrives in UTF-8.
  while (got.find("\xE2\x96") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
    int asked = 0;
    for (std::size_t at = got.find("\x1b[6n"); at != std::string::npos;
         at = got.find("\x1b[6n", at + 1)) {
      ++asked;
    }
    for (; answered < std::min(asked, 2); ++answered) {
      // A UTF-8 terminal that keeps to its last column.
      const std::string_view answer = answered == 0 ? "\x1b[1;2R" : "\x1b[1;80R";
      ASSERT_EQ(::write(master, answer.data(), answer.size()), static_cast<ssize_t>(answer.size()));
    }
  }
  EXPECT_NE(got.find("\xE2\x96"), std::string::npos) << "UTF-8 block elements";
  termios during{};
  ::tcgetattr(slave, &during);
  EXPECT_FALSE(during.c_lflag & ICANON);
  ASSERT_EQ(::write(master, "\x03", 1), 1);
  EXPECT_EQ(door.Wait(kHangGuard), 255);
  termios after{};
  ::tcgetattr(slave, &after);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  ::close(master);
  ::close(slave);
}

}  // namespace
}  // namespace vz
