// Remote mode: the writer's output reaches a caller on a pseudo-terminal, a hang-up in the
// middle of a text ends the program with the fatal message box, and a caller that takes nothing
// holds neither the program's signals nor the program for long.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "host/line/remote_line.h"
#include "host/terminal/terminal_front_end.h"
#include "machine/exit_status.h"
#include "machine/program_end.h"
#include "output/tests/caller_end.h"
#include "output/tests/output_rig.h"

namespace vz {
namespace {

using testing::OutputRig;
using testing::Receive;

TEST(RemoteMode, CallerOnAPseudoTerminal) {
  int caller_fd = -1;      // the caller's end, hung up by the bell hook
  std::string last_heard;  // what the caller heard before hanging up
  int line_fd = -1;
  termios raw{};
  cfmakeraw(&raw);  // the BBS leaves the line raw
  ASSERT_EQ(openpty(&caller_fd, &line_fd, nullptr, &raw, nullptr), 0);
  OutputRig rig(OpenRemoteLine("fd:" + std::to_string(line_fd)));
  ASSERT_TRUE(rig.link.RemoteMode());

  rig.writer.WritePipeLine("|RHi");
  // The emulator sees the n first and answers with the cursor position (column, then row)
  // before the n itself goes out.
  rig.writer.WritePipe("\x1b[6n|w");
  const std::string expected =
      "\x1b[0;31;1mHi\r\n"
      "\x1b[6\x1b[1;2Rn"
      "\x1b[0m";
  EXPECT_EQ(Receive(caller_fd, expected.size()), expected);
  EXPECT_EQ(rig.Chars(1, 1, 3), "Hi ");

  // The caller hangs up while "ab", the bell and "cd" are being written.
  rig.ansi.InstallHooks({.bell = [&] {
    last_heard = Receive(caller_fd, 2);
    close(caller_fd);
  }});
  int exit_code = -1;
  try {
    rig.writer.WritePipe(
        "ab\x07"
        "cd");
  } catch (const ProgramEnd& end) {
    exit_code = end.exit_code;
  }
  EXPECT_EQ(exit_code, kExitCarrierLost);
  EXPECT_EQ(last_heard, "ab");
  EXPECT_FALSE(rig.link.RemoteMode());
  EXPECT_EQ(rig.Chars(31, 7, 20), "User Dropped Carrier");
  EXPECT_EQ(rig.Chars(30, 8, 23), "Returning to LanternBBS");
  EXPECT_EQ(rig.Chars(32, 13, 19), "Error/Exit Code \xFE 5");
  EXPECT_EQ(rig.t.pc.CursorRow(), 15);
}

// A caller on a socket whose buffers are as small as they go, who takes nothing: a few KB in,
// the line is full.
struct StuckCaller {
  StuckCaller() {
    int fds[2] = {-1, -1};
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    const int smallest = 1;
    ::setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &smallest, sizeof smallest);
    ::setsockopt(fds[1], SOL_SOCKET, SO_RCVBUF, &smallest, sizeof smallest);
    ours = fds[0];
    theirs = fds[1];
  }
  ~StuckCaller() { ::close(theirs); }  // ours belongs to the line
  int ours = -1;
  int theirs = -1;
};

// The magazine's output units in a terminal (a pseudo-terminal nobody looks at), over a line.
struct RemoteInATerminal {
  explicit RemoteInATerminal(std::unique_ptr<RemoteLineDriver> line)
      : terminal(Terminal()),
        front(TerminalOptions{terminal, terminal, ColourChoice::kTrueColour}),
        pc(front, MachineOptions{ClockKind::kVirtual, false}),
        link(pc, std::move(line)) {}
  ~RemoteInATerminal() {
    ::close(terminal);
    ::close(far_end);
  }
  int Terminal() {
    int ours = -1;
    EXPECT_EQ(::openpty(&far_end, &ours, nullptr, nullptr, nullptr), 0);
    return ours;
  }
  std::string Chars(int column, int row, int count) const {
    std::string s;
    for (int i = 0; i < count; ++i) s += static_cast<char>(pc.CharAt(column + i, row));
    return s;
  }

  int far_end = -1;
  int terminal = -1;
  TerminalFrontEnd front;  // blocks the signals it reads, before the test's helper thread exists
  Machine pc;
  RemoteLink link;
  AnsiTerminal ansi{pc, link};
  PipeWriter writer{pc, ansi, link};
};

TEST(RemoteMode, ACallerThatTakesNothingHoldsTheProgramNeitherAgainstSignalsNorForLong) {
  const struct Case {
    const char* what;
    int signo;  // sent to the program while it waits on the line, or 0 for none
    int64_t stuck_caller_ms;
    int exit_code;
  } cases[] = {
      {"SIGTERM ends it", SIGTERM, kStuckCallerMs, kExitTerminated},
      {"SIGHUP ends it", SIGHUP, kStuckCallerMs, kExitHangUp},
      {"SIGINT is Ctrl-Break", SIGINT, kStuckCallerMs, kExitCtrlBreak},
      {"a caller that took nothing for the stuck time dropped carrier", 0, 300, kExitCarrierLost},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StuckCaller caller;
    RemoteInATerminal remote(RemoteLineFromDescriptor(caller.ours, LineOptions{c.stuck_caller_ms}));
    std::atomic<bool> ended{false};
    std::thread outside([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      if (c.signo != 0) ::kill(::getpid(), c.signo);
      // Should the program not end, the caller reads at last, so that the test can.
      const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(15);
      while (!ended && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      char buffer[4096];
      while (!ended) {
        if (::recv(caller.theirs, buffer, sizeof buffer, MSG_DONTWAIT) <= 0)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    int exit_code = -1;
    try {
      for (int i = 0; i < 1000; ++i) remote.writer.WritePipe(std::string(200, 'x'));
    } catch (const ProgramEnd& end) {
      exit_code = end.exit_code;
    }
    ended = true;
    outside.join();
    EXPECT_EQ(exit_code, c.exit_code);
    if (c.exit_code == kExitCarrierLost) {
      EXPECT_FALSE(remote.link.RemoteMode());
      EXPECT_EQ(remote.Chars(31, 7, 20), "User Dropped Carrier");
    }
  }
}

}  // namespace
}  // namespace vz
