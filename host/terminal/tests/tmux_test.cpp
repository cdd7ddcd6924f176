// The real program in a real terminal: tmux runs it in a pane, keys go in with send-keys and the
// screen comes back with capture-pane, colours and all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testing/json_value.h"
#include "testing/test_files.h"

namespace {

namespace fs = std::filesystem;

std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string RunCommand(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return out;
  std::array<char, 4096> buffer{};
  std::size_t n = 0;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), p)) > 0) out.append(buffer.data(), n);
  const int rc = ::pclose(p);
  if (status) *status = rc;
  return out;
}

using vz::testing::ReadFile;

// The lines of a captured pane, trailing empty ones left out.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// Every wait here is for a state, with a deadline far beyond what a busy machine needs: the
// program runs on the wall clock, so no test may expect an exact moment.
bool WaitFor(const std::function<bool()>& done, int timeout_ms = 20'000) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < until) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

// One tmux server of our own with one 100x30 pane running a plain shell in a scratch folder.
class TmuxPane {
 public:
  explicit TmuxPane(const fs::path& dir) : dir_(dir) {
    socket_ = "vz-terminal-test-" + std::to_string(::getpid()) + "-" + std::to_string(++count_);
    Tmux("new-session -d -x 100 -y 30 -c " + Quote(dir.string()) +
         " 'env -i PATH=/usr/bin:/bin HOME=/tmp TERM=screen LANG=C.UTF-8 bash --norc --noprofile'");
    Type("PS1='$ '");
  }
  ~TmuxPane() { Tmux("kill-server"); }

  std::string Tmux(const std::string& args, int* status = nullptr) {
    return RunCommand("tmux -L " + socket_ + " -f /dev/null " + args + " 2>/dev/null", status);
  }
  void Type(const std::string& line) {
    Tmux("send-keys -l " + Quote(line) + " \\; send-keys Enter");
  }
  void Keys(const std::string& keys) { Tmux("send-keys " + keys); }
  std::string Screen() { return Tmux("capture-pane -p -e"); }
  std::string Text() { return Tmux("capture-pane -p"); }
  std::string Show(const std::string& format) { return Tmux("display -p " + Quote(format)); }
  bool AlternateScreen() { return Show("#{alternate_on}") == "1\n"; }

  // Runs vortzine in the pane, keeping the terminal settings before and after it, its process
  // id and its exit code in files of the scratch folder.
  void StartVortzine(const std::string& args = "--colors=truecolor") {
    fs::remove(dir_ / "code");
    Type("stty -g > before; sh -c 'echo $$ > pid; exec \"$0\" \"$@\"' " VORTZINE_BINARY " " + args +
         "; echo $? > code.tmp; stty -g > after; mv code.tmp code");
  }
  bool WaitForStart() {
    return WaitFor([&] { return fs::exists(dir_ / "pid") && AlternateScreen(); });
  }
  int WaitForExitCode() {
    if (!WaitFor([&] { return fs::exists(dir_ / "code"); })) return -1;
    return std::stoi(ReadFile(dir_ / "code"));
  }
  pid_t Pid() { return static_cast<pid_t>(std::stoi(ReadFile(dir_ / "pid"))); }
  bool SettingsKept() { return ReadFile(dir_ / "before") == ReadFile(dir_ / "after"); }

 private:
  fs::path dir_;
  std::string socket_;
  static inline int count_ = 0;
};

class TerminalInTmuxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int status = 0;
    RunCommand("tmux -V", &status);
    if (status != 0) GTEST_SKIP() << "tmux is not installed";
    std::string pattern = (fs::temp_directory_path() / "vz-tmux-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  void WithMusicFile() { std::ofstream(dir_ / "MAGMUSIC.0").put('\0'); }

  fs::path dir_;
};

TEST_F(TerminalInTmuxTest, MissingMusicFileMessageStaysOnTheNormalScreen) {
  std::ofstream(dir_ / "VORTZINE.DAT").put('\n');  // part of an issue: issue 1 is not taken
  TmuxPane pane(dir_);
  pane.StartVortzine();
  EXPECT_EQ(pane.WaitForExitCode(), 0);
  const std::string screen = pane.Screen();
  // Light grey on the terminal's own background, whatever colour its theme gives that.
  EXPECT_NE(screen.find("\x1b[38;2;170;170;170m"
                        "Cannot Find Music File! \"MAGMUSIC.0\" (MOD file) - Vortzine Will Not "
                        "continue"),
            std::string::npos)
      << screen;
  // Under it, once the terminal is given back, where issues are.
  const std::string text = pane.Text();
  const std::size_t hint = text.find("vortzine: no whole issue here; issue 1 is in ");
  ASSERT_NE(hint, std::string::npos) << text;
  EXPECT_LT(text.find("Cannot Find Music File!"), hint) << text;
  EXPECT_EQ(screen.find("48;2;0;0;0"), std::string::npos) << screen;
  EXPECT_FALSE(pane.AlternateScreen());
  EXPECT_EQ(pane.Show("#{cursor_flag}"), "1\n");
  EXPECT_TRUE(pane.SettingsKept());
}

TEST_F(TerminalInTmuxTest, IntroWaitsForAKeyAndCtrlCEndsWith255) {
  WithMusicFile();
  TmuxPane pane(dir_);
  pane.StartVortzine();
  ASSERT_TRUE(pane.WaitForStart());
  // The intro waits: the program keeps running with the cursor hidden on the second screen.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(pane.AlternateScreen());
  EXPECT_EQ(pane.Show("#{cursor_flag}"), "0\n");
  EXPECT_FALSE(fs::exists(dir_ / "code"));
  EXPECT_EQ(pane.Text().find("$"), std::string::npos) << "the magazine covers the shell";
  pane.Keys("Space");
  // The bars end, the intro fades out, the backdrop is drawn and fades in (64 frames each).
  EXPECT_TRUE(WaitFor([&] { return pane.Text().find("LanternBBS") != std::string::npos; }));
  // The marquee scrolls in from the right: the menu is up and runs on until a key.
  EXPECT_TRUE(WaitFor([&] { return pane.Text().find("\u00b7\u00b7 L") != std::string::npos; }))
      << pane.Text();
  EXPECT_FALSE(fs::exists(dir_ / "code")) << "the backdrop waits too";
  pane.Keys("C-c");
  EXPECT_EQ(pane.WaitForExitCode(), 255);
  // The whole menu screen stays on the normal screen, its bar on the first of its 25 rows, and
  // the caret and C come after it on a line of their own.
  const std::vector<std::string> lines = Lines(pane.Text());
  ASSERT_GE(lines.size(), 27u);
  EXPECT_EQ(lines[lines.size() - 1], "$");
  EXPECT_EQ(lines[lines.size() - 2], "^C");
  EXPECT_NE(lines[lines.size() - 27].find("LanternBBS"), std::string::npos) << pane.Text();
  EXPECT_FALSE(pane.AlternateScreen());
  EXPECT_EQ(pane.Show("#{cursor_flag}"), "1\n");
  EXPECT_TRUE(pane.SettingsKept());
}

// The intro picture's rows as the program itself draws them headless, trailing blanks gone.
std::vector<std::string> IntroRows(const fs::path& dir) {
  const fs::path text = dir / "intro.txt";
  RunCommand(std::string(VORTZINE_BINARY) + " --headless --picture intro --screen " +
             Quote(text.string()));
  std::vector<std::string> rows = Lines(ReadFile(text));
  for (std::string& row : rows) row.erase(row.find_last_not_of(' ') + 1);
  fs::remove(text);
  return rows;
}

// Ctrl-C and SIGTERM in the intro: the whole intro picture is left on the normal screen, down
// to its last row, and after Ctrl-C the caret and C on a line of their own.
TEST_F(TerminalInTmuxTest, TheWholeLastScreenIsLeftOnEveryWayOut) {
  WithMusicFile();
  const std::vector<std::string> intro = IntroRows(dir_);
  ASSERT_EQ(intro.size(), 25u) << "the intro's last row holds something";
  for (const bool ctrl_c : {true, false}) {
    SCOPED_TRACE(ctrl_c ? "Ctrl-C" : "SIGTERM");
    TmuxPane pane(dir_);
    pane.StartVortzine();
    ASSERT_TRUE(pane.WaitForStart());
    ASSERT_TRUE(WaitFor([&] { return pane.Text().find(intro.back()) != std::string::npos; }));
    if (ctrl_c) {
      pane.Keys("C-c");
    } else {
      ASSERT_EQ(::kill(pane.Pid(), SIGTERM), 0);
    }
    EXPECT_EQ(pane.WaitForExitCode(), ctrl_c ? 255 : 143);
    std::vector<std::string> lines = Lines(pane.Text());
    ASSERT_GE(lines.size(), 26u + (ctrl_c ? 1 : 0)) << pane.Text();
    EXPECT_EQ(lines.back(), "$");
    lines.pop_back();
    if (ctrl_c) {
      EXPECT_EQ(lines.back(), "^C");
      lines.pop_back();
    }
    // The picture's 25 rows, the first one too (the ^C was written over it on the PC).
    const std::vector<std::string> printed(lines.end() - 25, lines.end());
    EXPECT_EQ(printed, intro) << pane.Text();
    fs::remove(dir_ / "pid");
  }
}

TEST_F(TerminalInTmuxTest, SignalsEndTheProgramAndGiveTheTerminalBack) {
  struct Case {
    int signo;
    int exit_code;
  };
  const Case cases[] = {
      {SIGTERM, 143},  // ended from outside
      {SIGHUP, 129},   // the terminal hung up
      {SIGINT, 255},   // Ctrl-Break, as the key
      // A crash, or a signal nobody here sends that ends a process: the terminal back, then
      // the signal's own end.
      {SIGSEGV, 128 + SIGSEGV},
      {SIGUSR1, 128 + SIGUSR1},
      {SIGUSR2, 128 + SIGUSR2},
      {SIGALRM, 128 + SIGALRM},
      {SIGXCPU, 128 + SIGXCPU},
      {SIGVTALRM, 128 + SIGVTALRM},
      {SIGPROF, 128 + SIGPROF},
      {SIGPWR, 128 + SIGPWR},
      {SIGRTMIN + 3, 128 + SIGRTMIN + 3},
  };
  WithMusicFile();
  for (const Case& c : cases) {
    TmuxPane pane(dir_);
    pane.StartVortzine();
    ASSERT_TRUE(pane.WaitForStart()) << strsignal(c.signo);
    ASSERT_EQ(::kill(pane.Pid(), c.signo), 0);
    EXPECT_EQ(pane.WaitForExitCode(), c.exit_code) << strsignal(c.signo);
    EXPECT_FALSE(pane.AlternateScreen()) << strsignal(c.signo);
    EXPECT_EQ(pane.Show("#{cursor_flag}"), "1\n") << strsignal(c.signo);
    EXPECT_TRUE(pane.SettingsKept()) << strsignal(c.signo);
    fs::remove(dir_ / "pid");
  }
}

TEST_F(TerminalInTmuxTest, TheFileSizeLimitAndItsSignalDoNotEndIt) {
  WithMusicFile();
  TmuxPane pane(dir_);
  pane.Type("ulimit -f 200");
  pane.StartVortzine();
  ASSERT_TRUE(pane.WaitForStart());
  ASSERT_EQ(::kill(pane.Pid(), SIGXFSZ), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(fs::exists(dir_ / "code")) << "ended by SIGXFSZ";
  EXPECT_TRUE(pane.AlternateScreen());
  pane.Keys("C-c");
  EXPECT_EQ(pane.WaitForExitCode(), 255);
  EXPECT_TRUE(pane.SettingsKept());
}

TEST_F(TerminalInTmuxTest, ATerminalThatTakesNothingDoesNotHoldTheEnd) {
  const struct {
    int signo;
    int exit_code;
  } cases[] = {{SIGTERM, 143}, {SIGHUP, 129}};
  // A screen full of text in four colours: its exit print (a colour change in every cell) is
  // far longer than the room a full terminal still finds.
  std::ofstream full(dir_ / "colours.txt", std::ios::binary);
  for (int row = 1; row <= 24; ++row) {
    for (int column = 0; column < 79; ++column)
      full << "|"
           << "RGBY"[column % 4] << "#";
    full << "\r\n";
  }
  full.close();
  for (const auto& c : cases) {
    SCOPED_TRACE(strsignal(c.signo));
    TmuxPane pane(dir_);
    pane.StartVortzine("--colors=truecolor --pipe colours.txt");
    ASSERT_TRUE(pane.WaitForStart());
    ASSERT_TRUE(WaitFor([&] { return pane.Text().find("####") != std::string::npos; }));
    // The terminal stops reading, as a suspended SSH client does, and fills up.
    const pid_t server = static_cast<pid_t>(std::stoi(pane.Show("#{pid}")));
    const std::string tty = pane.Show("#{pane_tty}");
    ASSERT_EQ(::kill(server, SIGSTOP), 0);
    const int fd = ::open(tty.substr(0, tty.size() - 1).c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY);
    ASSERT_GE(fd, 0) << tty;
    const std::string spaces(4096, ' ');
    while (::write(fd, spaces.data(), spaces.size()) > 0) {
    }
    ::close(fd);
    ASSERT_EQ(::kill(pane.Pid(), c.signo), 0);
    // The shell in the pane writes the exit code to a file, no matter that nobody reads.
    const bool ended = WaitFor([&] { return fs::exists(dir_ / "code"); });
    ::kill(server, SIGCONT);
    ASSERT_TRUE(ended) << "the program waits for the terminal";
    EXPECT_EQ(std::stoi(ReadFile(dir_ / "code")), c.exit_code);
    EXPECT_TRUE(pane.SettingsKept());
    fs::remove(dir_ / "pid");
  }
}

TEST_F(TerminalInTmuxTest, AnOutputThatCannotBeWrittenIsToldAfterTheExitPrint) {
  WithMusicFile();
  for (const char* option : {"--record", "--wav"}) {
    SCOPED_TRACE(option);
    TmuxPane pane(dir_);
    pane.StartVortzine(std::string("--colors=truecolor ") + option + " /dev/full");
    ASSERT_TRUE(pane.WaitForStart());
    pane.Keys("C-c");
    EXPECT_EQ(pane.WaitForExitCode(), 2);
    // The exit print (where Ctrl-Break left its ^C), then the one line.
    const std::string text = pane.Text();
    const std::size_t line =
        text.find("\nvortzine: cannot write /dev/full: No space left on device\n$");
    ASSERT_NE(line, std::string::npos) << text;
    EXPECT_LT(text.find("^C"), line) << text;
    EXPECT_TRUE(pane.SettingsKept());
    fs::remove(dir_ / "pid");
  }
}

// Remote mode's line, set for the pane.
void UseLine(TmuxPane& pane, const std::string& line) {
  pane.Type("export VORTZINE_REMOTE_LINE=" + Quote(line));
}

TEST_F(TerminalInTmuxTest, RemoteModeDescriptorsThatAreNotTheLinesAreNoLine) {
  std::ofstream(dir_ / "hello.txt") << "|WHello, caller\r";
  const struct Case {
    const char* what;
    const char* line;
    const char* redirection;
    int exit_code;
  } cases[] = {
      // The terminal's own descriptors, and one the program was not given (it opens its own
      // there): no carrier, the fatal box, and the terminal back as it was.
      {"the terminal's input", "fd:0", "", 5},
      {"the terminal's output", "fd:1", "", 5},
      {"standard error", "fd:2", "", 5},
      {"not given", "fd:3", "", 5},
      {"not given, after the ones given", "fd:4", "3<>/dev/null", 5},
      // A descriptor handed over is the line: the text shows and the program runs on.
      {"handed over", "fd:3", "3<>/dev/null", 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TmuxPane pane(dir_);
    UseLine(pane, c.line);
    pane.StartVortzine(std::string("--colors=truecolor --pipe hello.txt ") + c.redirection);
    ASSERT_TRUE(pane.WaitForStart());
    if (c.exit_code == 255) {
      ASSERT_TRUE(WaitFor([&] { return pane.Text().find("Hello, caller") != std::string::npos; }));
      pane.Keys("C-c");
    }
    EXPECT_EQ(pane.WaitForExitCode(), c.exit_code);
    const std::string text = pane.Text();
    if (c.exit_code == 5) {
      EXPECT_NE(text.find("User Dropped Carrier"), std::string::npos) << text;
    }
    EXPECT_FALSE(pane.AlternateScreen());
    EXPECT_EQ(pane.Show("#{cursor_flag}"), "1\n");
    EXPECT_TRUE(pane.SettingsKept());
    fs::remove(dir_ / "pid");
  }
}

TEST_F(TerminalInTmuxTest, RemoteCallerThatTakesNothingDoesNotHoldTheSignals) {
  // A caller on a pseudo-terminal of the test's own, who never reads.
  int caller = -1, ours = -1;
  termios raw{};
  cfmakeraw(&raw);
  ASSERT_EQ(::openpty(&caller, &ours, nullptr, &raw, nullptr), 0);
  const std::string line_path = ::ttyname(ours);
  std::ofstream text(dir_ / "long.txt", std::ios::binary);
  for (int line = 0; line < 2000; ++line) text << "|Y" << std::string(70, 'x') << "\r";
  text.close();
  TmuxPane pane(dir_);
  UseLine(pane, line_path);
  pane.StartVortzine("--colors=truecolor --pipe long.txt");
  ASSERT_TRUE(pane.WaitForStart());
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the line fills up meanwhile
  const pid_t pid = pane.Pid();
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  const int exit_code = pane.WaitForExitCode();
  if (exit_code < 0) ::kill(pid, SIGKILL);  // held for good: nothing else would end it
  EXPECT_EQ(exit_code, 143);
  EXPECT_FALSE(pane.AlternateScreen());
  EXPECT_TRUE(pane.SettingsKept());
  ::close(caller);
  ::close(ours);
}

TEST_F(TerminalInTmuxTest, CtrlZSuspendsAndFgResumes) {
  WithMusicFile();
  TmuxPane pane(dir_);
  pane.Type("stty -g > before; " VORTZINE_BINARY " --colors=truecolor");
  ASSERT_TRUE(WaitFor([&] { return pane.AlternateScreen(); }));
  pane.Keys("C-z");
  ASSERT_TRUE(WaitFor([&] { return pane.Text().find("Stopped") != std::string::npos; }))
      << pane.Text();
  EXPECT_FALSE(pane.AlternateScreen());
  EXPECT_EQ(pane.Show("#{cursor_flag}"), "1\n");
  pane.Type("stty -g > after; fg");
  EXPECT_TRUE(WaitFor([&] { return pane.AlternateScreen(); }));
  EXPECT_TRUE(pane.SettingsKept()) << "while stopped the shell has its own settings back";
  EXPECT_EQ(pane.Show("#{cursor_flag}"), "0\n");
  pane.Keys("C-c");
  EXPECT_TRUE(WaitFor([&] { return !pane.AlternateScreen(); }));
}

TEST_F(TerminalInTmuxTest, SmallTerminalGetsAMessageUntilItGrows) {
  WithMusicFile();
  TmuxPane pane(dir_);
  pane.StartVortzine();
  ASSERT_TRUE(pane.WaitForStart());
  pane.Tmux("resize-window -x 60 -y 20");
  EXPECT_TRUE(WaitFor([&] {
    return pane.Text().find("Vortzine needs an 80x25 terminal - this one is 60x20") !=
           std::string::npos;
  })) << pane.Text();
  pane.Tmux("resize-window -x 100 -y 30");
  EXPECT_TRUE(WaitFor([&] { return pane.Text().find("Vortzine needs") == std::string::npos; }))
      << pane.Text();
  pane.Keys("C-c");
  EXPECT_EQ(pane.WaitForExitCode(), 255);
}

// Keys typed while the notice hides the magazine go nowhere: Left and Enter in a pane too
// narrow would choose Exit, but once the pane is wide again the menu runs on. Ctrl-C at the
// notice of a pane narrower still ends it, and the last screen is printed a row to a line, each
// cut to the pane's width.
TEST_F(TerminalInTmuxTest, KeysTypedAtTheNoticeGoNowhere) {
  WithMusicFile();
  TmuxPane pane(dir_);
  pane.StartVortzine();
  ASSERT_TRUE(pane.WaitForStart());
  pane.Keys("Space");
  ASSERT_TRUE(WaitFor([&] { return pane.Text().find("LanternBBS") != std::string::npos; }));
  pane.Tmux("resize-window -x 70 -y 25");
  ASSERT_TRUE(WaitFor([&] {
    return pane.Text().find("Vortzine needs an 80x25 terminal - this one is 70x25") !=
           std::string::npos;
  })) << pane.Text();
  EXPECT_NE(pane.Text().find("Make the terminal at least 80x25, or run vortzine --window"),
            std::string::npos)
      << pane.Text();
  EXPECT_NE(pane.Text().find("Ctrl-C quits"), std::string::npos) << pane.Text();
  pane.Keys("Left Enter");
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_FALSE(fs::exists(dir_ / "code")) << "the hidden magazine took the keys";
  pane.Tmux("resize-window -x 100 -y 30");
  ASSERT_TRUE(WaitFor([&] { return pane.Text().find("LanternBBS") != std::string::npos; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_FALSE(fs::exists(dir_ / "code")) << "the keys came once the magazine showed again";
  EXPECT_EQ(pane.Text().find("Programming: IronWaltz"), std::string::npos) << pane.Text();
  pane.Tmux("resize-window -x 70 -y 20");
  ASSERT_TRUE(WaitFor([&] { return pane.Text().find("this one is 70x20") != std::string::npos; }))
      << pane.Text();
  pane.Keys("C-c");
  EXPECT_EQ(pane.WaitForExitCode(), 255);
  // The pane's history too: the print is longer than the pane.
  const std::vector<std::string> lines = Lines(pane.Tmux("capture-pane -p -S -100"));
  const auto caret = std::find(lines.rbegin(), lines.rend(), "^C");
  ASSERT_NE(caret, lines.rend());
  ASSERT_GE(lines.rend() - caret, 26);
  EXPECT_NE((caret + 25)->find("LanternBBS"), std::string::npos)
      << "the menu's first row, 25 lines above the caret:\n"
      << pane.Tmux("capture-pane -p -S -100");
}

// A terminal that cannot place the cursor is refused in one line; the Linux console's entry,
// with no second screen and 8 colours, runs the magazine in the 16 colours and clears it away
// at the end.
TEST_F(TerminalInTmuxTest, TermDecidesWhetherAndHowItRuns) {
  WithMusicFile();
  {
    TmuxPane pane(dir_);
    pane.Type("TERM=dumb " VORTZINE_BINARY " 2> err; echo $? > code");
    ASSERT_TRUE(WaitFor([&] { return fs::exists(dir_ / "code"); }));
    EXPECT_EQ(std::stoi(ReadFile(dir_ / "code")), 2);
    const std::string err = ReadFile(dir_ / "err");
    EXPECT_NE(err.find("this terminal (TERM=dumb) cannot place the cursor"), std::string::npos)
        << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
    fs::remove(dir_ / "code");
  }
  TmuxPane pane(dir_);
  pane.Type("export TERM=linux");
  pane.StartVortzine("--record rec.cast");
  const std::vector<std::string> intro = IntroRows(dir_);
  ASSERT_FALSE(intro.empty());
  ASSERT_TRUE(WaitFor([&] { return pane.Text().find(intro.back()) != std::string::npos; }));
  EXPECT_FALSE(pane.AlternateScreen()) << "the Linux console has one screen";
  pane.Keys("Space");
  EXPECT_TRUE(WaitFor([&] { return pane.Text().find("LanternBBS") != std::string::npos; }));
  pane.Keys("C-c");
  EXPECT_EQ(pane.WaitForExitCode(), 255);
  const std::vector<std::string> lines = Lines(pane.Text());
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "^C");
  EXPECT_TRUE(pane.SettingsKept());
  EXPECT_EQ(pane.Show("#{cursor_flag}"), "1\n");
  const std::string sent = ReadFile(dir_ / "rec.cast");
  EXPECT_NE(sent.find("LanternBBS"), std::string::npos);
  EXPECT_EQ(sent.find("38;5;"), std::string::npos) << "a 256-colour index";
  EXPECT_EQ(sent.find("38;2;"), std::string::npos) << "a 24-bit colour";
}

// Resizes the pane through sizes larger, taller (room for 50 lines), too small and odd, and
// back to 100x30. Each size is held until the pane has taken it; how far the program got in
// between does not matter.
void ResizeAround(TmuxPane& pane) {
  for (const char* size : {"120x50", "60x20", "81x26", "100x30"}) {
    const std::string wanted = size;
    const std::size_t x = wanted.find('x');
    pane.Tmux("resize-window -x " + wanted.substr(0, x) + " -y " + wanted.substr(x + 1));
    WaitFor([&] { return pane.Show("#{pane_width}x#{pane_height}") == wanted + "\n"; });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

// The pane's text once it has stopped changing for a while (a fade or a redraw is over). The
// while is seconds long: a program starved on a busy machine leaves its screen unchanged that
// long only in the rarest case.
std::string StillText(TmuxPane& pane) {
  std::string last = pane.Text();
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  auto still_since = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::string now = pane.Text();
    if (now != last) {
      last = std::move(now);
      still_since = std::chrono::steady_clock::now();
    } else if (std::chrono::steady_clock::now() - still_since > std::chrono::seconds(3)) {
      break;
    }
  }
  return last;
}

TEST_F(TerminalInTmuxTest, ResizedOnEveryScreenItRedrawsAndRunsOn) {
  for (const char* name : {"MAGMUSIC.0", "MAGMUSIC.1", "VORTZINE.DAT"}) {
    fs::copy_file(fs::path(VZ_ISSUE_DIR) / name, dir_ / name);
  }
  TmuxPane pane(dir_);
  pane.StartVortzine();
  ASSERT_TRUE(pane.WaitForStart());
  // A still screen comes back exactly as it was; the menu's marquee moves on meanwhile. Gives
  // the screen's text.
  const auto still_screen_survives = [&](const char* what) {
    const std::string before = StillText(pane);  // the fade in is over
    ResizeAround(pane);
    EXPECT_TRUE(WaitFor([&] { return pane.Text() == before; })) << what << ":\n"
                                                                << before << "\nnow:\n"
                                                                << pane.Text();
    EXPECT_FALSE(fs::exists(dir_ / "code")) << what;
    return before;
  };
  const auto shows = [&](const char* text) {
    return WaitFor([&] { return pane.Text().find(text) != std::string::npos; });
  };
  ResizeAround(pane);  // the intro's raster bars
  EXPECT_FALSE(fs::exists(dir_ / "code")) << "intro";
  pane.Keys("Space");
  ASSERT_TRUE(shows("LanternBBS"));
  ResizeAround(pane);
  EXPECT_TRUE(shows("LanternBBS")) << "main menu";
  pane.Keys("Right Enter");
  ASSERT_TRUE(shows("When did it all start?"));
  pane.Keys("Enter");
  ASSERT_TRUE(shows("%"));
  still_screen_survives("reader");
  pane.Keys("Escape");
  ASSERT_TRUE(shows("When did it all start?"));
  pane.Keys("Down Down Down Enter");
  // The music's ramp down, the fade out, then the first slide: 50 lines in a pane of 30 rows,
  // so the notice says so, and a key shows the slide cut to the pane, its top, then its rest.
  ASSERT_TRUE(shows("Vortzine needs an 80x50 terminal - this one is 100x30"));
  still_screen_survives("the first slide's notice");
  pane.Keys("Space");
  ASSERT_TRUE(WaitFor([&] { return pane.Text().find("Vortzine needs") == std::string::npos; }));
  const std::string top = still_screen_survives("first slide, cut");
  EXPECT_NE(top.find("-- cut: rows 1-29 of 50 - Space/PgDn shows the rest --"), std::string::npos)
      << top;
  pane.Keys("Space");
  ASSERT_TRUE(shows("-- cut: rows 22-50 of 50"));
  still_screen_survives("first slide, cut, its rest");
  // The key after that is the magazine's: the second slide, the screen's 25 lines uncut.
  pane.Keys("Space");
  ASSERT_TRUE(WaitFor([&] { return pane.Text().find("-- cut:") == std::string::npos; }));
  still_screen_survives("second slide");
  // The third is tall again: its notice, the key to see it cut, the key to its rest, the key
  // that ends it.
  pane.Keys("Space");
  ASSERT_TRUE(shows("Vortzine needs an 80x50 terminal"));
  pane.Keys("Space Space Space");
  EXPECT_TRUE(shows("When did it all start?")) << pane.Text();
  pane.Keys("C-c");
  EXPECT_EQ(pane.WaitForExitCode(), 255);
  EXPECT_TRUE(pane.SettingsKept());
}

TEST_F(TerminalInTmuxTest, ATerminalClosedUnderTheProgramEndsIt) {
  WithMusicFile();
  pid_t pid = 0;
  {
    TmuxPane pane(dir_);
    pane.StartVortzine();
    ASSERT_TRUE(pane.WaitForStart());
    pid = pane.Pid();
  }  // the server goes, and with it the pane's terminal
  // Gone, or a zombie no one reaps (inside a container the first process may not).
  const auto ended = [&] {
    if (::kill(pid, 0) != 0) return true;
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t paren = stat.rfind(')');
    return paren != std::string::npos && stat.size() > paren + 2 && stat[paren + 2] == 'Z';
  };
  EXPECT_TRUE(WaitFor(ended)) << "process " << pid << " still runs";
}

TEST_F(TerminalInTmuxTest, WithoutASoundDeviceOrWithOneThatFailsTheMagazineRunsSilently) {
  fs::copy_file(fs::path(VZ_ISSUE_DIR) / "MAGMUSIC.0", dir_ / "MAGMUSIC.0");
  const char* cases[] = {
      "SDL_AUDIODRIVER=dummy",           // a device that plays nothing
      "SDL_AUDIODRIVER=no-such-driver",  // no device at all
      // A device whose every write fails, as when the sound server goes away mid-run.
      "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/full",
  };
  for (const char* env : cases) {
    SCOPED_TRACE(env);
    TmuxPane pane(dir_);
    pane.Type(std::string("export ") + env);
    pane.StartVortzine();
    ASSERT_TRUE(pane.WaitForStart());
    pane.Keys("Space");
    // The music starts once the backdrop is in; the menu runs on with it.
    EXPECT_TRUE(WaitFor([&] { return pane.Text().find("LanternBBS") != std::string::npos; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    pane.Keys("Right");
    EXPECT_TRUE(WaitFor([&] { return pane.Text().find("Velvet Static") != std::string::npos; }));
    EXPECT_FALSE(fs::exists(dir_ / "code"));
    pane.Keys("C-c");
    EXPECT_EQ(pane.WaitForExitCode(), 255);
    fs::remove(dir_ / "pid");
  }
}

TEST_F(TerminalInTmuxTest, NotATerminalIsRefusedInOneLine) {
  int status = 0;
  const std::string out =
      RunCommand(std::string(VORTZINE_BINARY) + " </dev/null 2>&1 | cat", &status);
  EXPECT_NE(out.find("must be a terminal"), std::string::npos) << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
}

TEST_F(TerminalInTmuxTest, RecordsWhatTheTerminalIsSentAndWhatIsHeard) {
  WithMusicFile();
  const std::vector<std::string> intro = IntroRows(dir_);
  ASSERT_FALSE(intro.empty());
  TmuxPane pane(dir_);
  pane.StartVortzine("--colors=truecolor --record rec.cast --wav heard.wav");
  ASSERT_TRUE(pane.WaitForStart());
  // The program draws only once the sound's timeline has begun.
  ASSERT_TRUE(WaitFor([&] { return pane.Text().find(intro.back()) != std::string::npos; }));
  const auto intro_seen = std::chrono::steady_clock::now();
  pane.Keys("Space");
  ASSERT_TRUE(WaitFor([&] { return pane.Text().find("LanternBBS") != std::string::npos; }));
  pane.Tmux("resize-window -x 90 -y 28");
  ASSERT_TRUE(WaitFor([&] { return pane.Show("#{pane_width}x#{pane_height}") == "90x28\n"; }));
  // A key typed after the resize has been read once the bar moves; the resize was seen by then.
  const auto right_sent = std::chrono::steady_clock::now();
  pane.Keys("Right");
  ASSERT_TRUE(WaitFor([&] { return pane.Text().find("\u258c   LanternBBS") != std::string::npos; }))
      << pane.Text();
  // The marquee moves on: a frame begun after the key, where emulated time caught up with the
  // wall clock.
  const std::string moved = pane.Text();
  ASSERT_TRUE(WaitFor([&] { return pane.Text() != moved; }));
  const std::chrono::duration<double> watched = right_sent - intro_seen;
  pane.Keys("C-c");
  ASSERT_EQ(pane.WaitForExitCode(), 255);

  std::istringstream lines(ReadFile(dir_ / "rec.cast"));
  std::string line;
  ASSERT_TRUE(std::getline(lines, line));
  const auto header = vz::testing::JsonReader::Parse(line);
  ASSERT_TRUE(header) << line;
  EXPECT_EQ(header->Member("version")->number, 2);
  EXPECT_EQ(header->Member("width")->number, 100);
  EXPECT_EQ(header->Member("height")->number, 30);
  EXPECT_EQ(header->Member("env")->Member("TERM")->text, "screen");
  std::string sent;
  std::string resizes;
  double last = 0;
  while (std::getline(lines, line)) {
    const auto event = vz::testing::JsonReader::Parse(line);
    ASSERT_TRUE(event && event->items.size() == 3) << line.substr(0, 200);
    EXPECT_GE(event->items[0].number, last);
    last = event->items[0].number;
    (event->items[1].text == "r" ? resizes : sent) += event->items[2].text;
  }
  EXPECT_EQ(resizes, "90x28");
  EXPECT_TRUE(sent.starts_with("\x1b[?1049h")) << sent.substr(0, 40);
  EXPECT_NE(sent.find("LanternBBS"), std::string::npos);
  // The end: the normal screen back, and the last screen printed onto it.
  const std::size_t left = sent.rfind("\x1b[?1049l");
  ASSERT_NE(left, std::string::npos);
  EXPECT_NE(sent.find("^C", left), std::string::npos);
  EXPECT_GT(last, 0.3);

  // No module played (the music file is empty), so what was heard is silence, as long as the run.
  // Its timeline is emulated time, which never runs ahead of the wall clock and lags it by less
  // than two frames at the start of each: it begins after the recording does and ends before
  // the exit print, and it holds all the test saw the program run. How long the program took to
  // start and to end on a busy machine is no part of it.
  const std::string wav = ReadFile(dir_ / "heard.wav");
  ASSERT_GT(wav.size(), 44u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  const double seconds = static_cast<double>(wav.size() - 44) / (22000 * 4);
  EXPECT_LE(seconds, last + 0.1);
  EXPECT_GE(seconds, watched.count() - 0.1);
}

// An issue folder runs in the terminal as issue 1 does: its menu bar, its marquee, its credits.
TEST_F(TerminalInTmuxTest, AnIssueFolderRunsInTheTerminal) {
  TmuxPane pane(dir_);
  pane.StartVortzine("--colors=256 --issue " VZ_SOURCE_DIR "/examples/issue0");
  ASSERT_TRUE(pane.WaitForStart());
  pane.Keys("Space");
  EXPECT_TRUE(WaitFor([&] { return pane.Text().find("Tunes & Checks") != std::string::npos; }))
      << pane.Text();
  pane.Keys("Right");
  EXPECT_TRUE(WaitFor([&] { return pane.Text().find("About the engine") != std::string::npos; }))
      << pane.Text();
  pane.Keys("Left Left Enter");
  EXPECT_EQ(pane.WaitForExitCode(), 0);
  EXPECT_NE(pane.Text().find("the sample issue of the engine"), std::string::npos) << pane.Text();
  EXPECT_TRUE(pane.SettingsKept());
}

}  // namespace
