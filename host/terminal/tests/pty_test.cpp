// The front end on a pseudo-terminal, its output read back through libvterm: what a terminal
// shows after the bytes, keys typed into it, and a terminal too slow to keep up.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "formats/cp437.h"
#include "host/terminal/terminal_front_end.h"
#include "machine/beam.h"
#include "machine/clock.h"
#include "machine/machine.h"
#include "machine/program_end.h"

namespace vz {
namespace {

// A pseudo-terminal whose far end is a libvterm screen.
class PtyScreen {
 public:
  explicit PtyScreen(int rows = 30, int columns = 100) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    EXPECT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    vt_ = vterm_new(rows, columns);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
  }
  ~PtyScreen() {
    vterm_free(vt_);
    ::close(slave_);
    ::close(master_);
  }
  int slave() const { return slave_; }
  int master() const { return master_; }
  // The terminal takes a new size and says so, as a window resized by hand does.
  void Resize(int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ASSERT_EQ(::ioctl(master_, TIOCSWINSZ, &size), 0);
    vterm_set_size(vt_, rows, columns);
    ::kill(::getpid(), SIGWINCH);
  }
  void Type(std::string_view bytes) {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Takes in everything the program has written so far.
  std::size_t Read() {
    std::array<char, 65536> buffer{};
    std::size_t total = 0;
    for (;;) {
      const ssize_t n = ::read(master_, buffer.data(), buffer.size());
      if (n <= 0) return total;
      vterm_input_write(vt_, buffer.data(), static_cast<std::size_t>(n));
      received_.append(buffer.data(), static_cast<std::size_t>(n));
      total += static_cast<std::size_t>(n);
    }
  }
  // Every byte read so far.
  const std::string& Received() const { return received_; }
  std::string Row(int row, int columns = kColumns) {
    std::string out;
    for (int c = 0; c < columns; ++c) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen_, VTermPos{row - 1, c}, &cell);
      AppendUtf8(out, cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]));
    }
    return out;
  }
  // The index of a cell's colour in the terminal's palette, or -1 where it is not one.
  int ColourIndex(int column, int row, bool background) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    const VTermColor& c = background ? cell.bg : cell.fg;
    return VTERM_COLOR_IS_INDEXED(&c) ? c.indexed.idx : -1;
  }
  uint32_t Colour(int column, int row, bool background) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    VTermColor c = background ? cell.bg : cell.fg;
    vterm_screen_convert_color_to_rgb(screen_, &c);
    return (uint32_t{c.rgb.red} << 16) | (uint32_t{c.rgb.green} << 8) | c.rgb.blue;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  std::string received_;
};

std::string ShownRow(const Machine& pc, int row) {
  std::string bytes;
  for (int c = 1; c <= kColumns; ++c) bytes += static_cast<char>(pc.CharAt(c, row));
  return Cp437ToUtf8(bytes);
}

// Where the test runs must not matter: an xterm outside any multiplexer.
struct PlainXterm {
  PlainXterm() {
    ::setenv("TERM", "xterm-256color", 1);
    ::unsetenv("TMUX");
    ::unsetenv("STY");
  }
};

struct PtyPc {
  explicit PtyPc(int rows = 30, int columns = 100, ColourChoice colours = ColourChoice::kTrueColour)
      : pty(rows, columns),
        front(TerminalOptions{pty.slave(), pty.slave(), colours}),
        pc(front, MachineOptions{ClockKind::kVirtual, front.CanShow50Lines()}) {}
  void Frames(int n) { pc.Advance(int64_t{n} * kFrameNs); }
  // Frames pass until the terminal shows `text` somewhere (the front end works on the wall
  // clock's signals and the pty's pace, so a few frames may be needed).
  bool FramesUntil(const std::string& text) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < give_up) {
      Frames(1);
      pty.Read();
      if (Shows(text)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  bool Shows(const std::string& text) {
    for (int row = 1; row <= 60; ++row) {
      if (pty.Row(row, 100).find(text) != std::string::npos) return true;
    }
    return false;
  }
  PlainXterm plain;
  PtyScreen pty;
  TerminalFrontEnd front;
  Machine pc;
};

TEST(TerminalPtyTest, WithoutADescriptorForItsSignalsItDoesNotStartAndLeavesAllAsItWas) {
  PtyScreen pty;
  sigset_t mask_before, mask_after;
  ASSERT_EQ(::sigprocmask(SIG_BLOCK, nullptr, &mask_before), 0);
  termios modes_before{}, modes_after{};
  ASSERT_EQ(::tcgetattr(pty.slave(), &modes_before), 0);
  TerminalOptions options{pty.slave(), pty.slave(), ColourChoice::kTrueColour};
  // As signalfd fails when the process has no descriptor left.
  options.open_signal_fd = [](int, const sigset_t*, int) {
    errno = EMFILE;
    return -1;
  };
  std::string refusal;
  try {
    TerminalFrontEnd front(options);
  } catch (const std::system_error& e) {
    refusal = e.what();
  }

  EXPECT_EQ(refusal, "cannot watch for signals: " + std::string(std::strerror(EMFILE)));
  ASSERT_EQ(::sigprocmask(SIG_BLOCK, nullptr, &mask_after), 0);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGTSTP, SIGCONT}) {
    EXPECT_EQ(sigismember(&mask_after, s), sigismember(&mask_before, s)) << "signal " << s;
  }
  ASSERT_EQ(::tcgetattr(pty.slave(), &modes_after), 0);
  EXPECT_EQ(modes_after.c_lflag, modes_before.c_lflag);
  EXPECT_EQ(pty.Read(), 0u) << "the terminal was sent something";
}

TEST(TerminalPtyTest, TheTerminalShowsTheScreenInItsColours) {
  PtyPc t;
  t.pc.SetCurrentAttr(0x1E);
  t.pc.MoveCursor(3, 2);
  t.pc.ConsoleWrite("Vortzine \xB1\xDB\x01");
  t.Frames(2);
  t.pty.Read();
  EXPECT_EQ(t.pty.Row(2).substr(0, 2 + 9), "  Vortzine ");
  EXPECT_EQ(t.pty.Row(2, 14).substr(11), "\xe2\x96\x92\xe2\x96\x88\xe2\x98\xba");
  EXPECT_EQ(t.pty.Colour(3, 2, false), 0xFFFF55u);
  EXPECT_EQ(t.pty.Colour(3, 2, true), 0x0000AAu);
  EXPECT_EQ(t.pty.Colour(1, 1, true), 0x000000u);
  EXPECT_TRUE(t.front.CanShow50Lines()) << "the adapter is a VGA, whatever the terminal's size";
}

TEST(TerminalPtyTest, FiftyLinesShowOnATallTerminal) {
  PtyPc t(60);
  EXPECT_TRUE(t.front.CanShow50Lines());
  t.pc.SetTextMode(3 + 256);
  ASSERT_EQ(t.pc.ConsoleRows(), 50);
  t.pc.MoveCursor(1, 50);
  t.pc.ConsoleWrite("bottom");
  t.Frames(2);
  t.pty.Read();
  EXPECT_EQ(t.pty.Row(50, 6), "bottom");
  t.pc.SetTextMode(3);
  t.pc.ConsoleWrite("top");
  t.Frames(2);
  t.pty.Read();
  EXPECT_EQ(t.pty.Row(1, 3), "top");
  EXPECT_EQ(t.pty.Row(50, 6), "      ") << "rows below 25 are cleared when the mode changes";
}

TEST(TerminalPtyTest, KeysTypedArriveAsPcKeys) {
  PtyPc t;
  t.pty.Type("a\r\x1b[A\x1bOS");
  const std::array<uint8_t, 6> want = {'a', 13, 0, 72, 0, 62};
  for (uint8_t w : want) EXPECT_EQ(t.pc.GetKey(), w);
  t.pty.Type("\x03");
  try {
    t.pc.GetKey();
    FAIL() << "Ctrl-C did not end the program";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exit_code, 255);
  }
}

// A 50-line page in a terminal of 30 rows: the notice says what is needed and how to get it,
// and the magazine is held until the terminal fits or a key asks to go on with the page cut to
// the terminal. The cut page shows its top with a mark on the last row; Space shows the rest,
// and the key after that is the magazine's again, as is any other key.
TEST(TerminalPtyTest, ATallPageInAShortTerminalIsShownCutAPartAtATime) {
  PtyPc t;
  t.pc.SetTextMode(3 + 256);
  ASSERT_EQ(t.pc.ConsoleRows(), 50);
  t.pc.MoveCursor(1, 1);
  t.pc.ConsoleWrite("top of the slide");
  t.pc.MoveCursor(1, 50);
  t.pc.ConsoleWrite("bottom");
  ASSERT_TRUE(t.FramesUntil("Vortzine needs an 80x50 terminal - this one is 100x30"));
  EXPECT_TRUE(t.Shows("Make the terminal at least 80x50, or run vortzine --window"));
  EXPECT_TRUE(t.Shows("Any key shows this 50-line page cut to 30 rows; Ctrl-C quits"));
  EXPECT_FALSE(t.Shows("top of the slide"));
  t.pty.Type("a");
  EXPECT_TRUE(t.FramesUntil("top of the slide"));
  EXPECT_FALSE(t.Shows("Vortzine needs"));
  EXPECT_NE(t.pty.Row(30).find("-- cut: rows 1-29 of 50 - Space/PgDn shows the rest --"),
            std::string::npos)
      << t.pty.Row(30);
  EXPECT_FALSE(t.pc.KeyWaiting()) << "the key that went on is not the magazine's";
  t.pty.Type(" ");
  EXPECT_TRUE(t.FramesUntil("rows 22-50 of 50"));
  EXPECT_EQ(t.pty.Row(29, 6), "bottom") << "the page's last row above the mark";
  EXPECT_FALSE(t.pc.KeyWaiting()) << "paging is not the magazine's";
  t.pty.Type(" ");
  EXPECT_EQ(t.pc.GetKey(), ' ');
  EXPECT_TRUE(t.FramesUntil("rows 1-29 of 50")) << "the view is back at the top";
  t.pty.Type("b");
  EXPECT_EQ(t.pc.GetKey(), 'b');
  // Back to 25 lines and to 50 again: the next tall page asks again; a terminal made tall
  // enough shows it whole.
  t.pc.SetTextMode(3);
  t.Frames(2);
  t.pc.SetTextMode(3 + 256);
  ASSERT_TRUE(t.FramesUntil("Vortzine needs an 80x50"));
  t.pty.Resize(100, 50);
  t.pc.MoveCursor(1, 50);
  t.pc.ConsoleWrite("bottom");
  EXPECT_TRUE(t.FramesUntil("bottom"));
  EXPECT_FALSE(t.Shows("-- cut"));
}

// Too small for the magazine at all: the notice says what to do, and the keys typed at it never
// reach the magazine, then or once the terminal fits again; Ctrl-C ends it meanwhile all the
// same, and the exit print is cut to the terminal's width.
TEST(TerminalPtyTest, KeysTypedAtTheNoticeNeverReachTheMagazineAndCtrlCStillEnds) {
  PtyPc t;
  t.Frames(2);
  t.pty.Resize(70, 25);
  ASSERT_TRUE(t.FramesUntil("Vortzine needs an 80x25 terminal - this one is 70x25"));
  EXPECT_TRUE(t.Shows("Make the terminal at least 80x25, or run vortzine --window"));
  EXPECT_TRUE(t.Shows("Until then keys do nothing; Ctrl-C quits"));
  EXPECT_FALSE(t.Shows("Any key")) << "a 25-line page is never shown cut";
  t.pty.Type("\x1b[Dx\rq ");
  for (int i = 0; i < 20; ++i) {
    EXPECT_FALSE(t.pc.KeyWaiting()) << "the magazine is hidden";
    t.Frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  t.pc.MoveCursor(1, 1);
  t.pc.ConsoleWrite(std::string(80, '='));
  t.pty.Resize(80, 25);
  ASSERT_TRUE(t.FramesUntil("===="));
  for (int i = 0; i < 5; ++i) {
    t.Frames(1);
    EXPECT_FALSE(t.pc.KeyWaiting()) << "the keys typed at the notice came through";
  }
  t.pty.Type("b");
  EXPECT_EQ(t.pc.GetKey(), 'b');
  t.pty.Resize(60, 20);
  ASSERT_TRUE(t.FramesUntil("Vortzine needs an 80x25 terminal - this one is 60x20"));
  t.pty.Type("\x03");
  try {
    t.pc.GetKey();
    FAIL() << "Ctrl-C did not end the program";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exit_code, 255);
  }
  t.pty.Read();
  const std::size_t before = t.pty.Received().size();
  t.front.Finish(t.pc.LastScreen(), t.pc.dac(), t.pc.EndedByCtrlBreak());
  t.pty.Read();
  const std::string print = t.pty.Received().substr(before);
  EXPECT_NE(print.find(std::string(60, '=') + "\x1b[0m\r\n"), std::string::npos) << print;
  EXPECT_EQ(print.find(std::string(61, '=')), std::string::npos) << print;
}

// An 8- or 16-colour terminal: the 16 colours as 30-37, 90-97 and 40-47, never the palette's
// indexes nor 24-bit colour, and each cell in the colour it should have.
TEST(TerminalPtyTest, ASixteenColourTerminalGetsOnlyItsOwnColours) {
  PtyPc t(30, 100, ColourChoice::k16);
  ASSERT_EQ(t.front.depth(), ColourDepth::k16);
  for (int attr = 0; attr < 128; ++attr) {
    t.pc.MoveCursor(attr % 64 + 1, attr / 64 + 1);
    t.pc.SetCurrentAttr(static_cast<uint8_t>(attr));
    t.pc.ConsoleWrite("x");
  }
  t.Frames(2);
  t.pty.Read();
  const std::string& got = t.pty.Received();
  EXPECT_EQ(got.find("38;5;"), std::string::npos);
  EXPECT_EQ(got.find("48;5;"), std::string::npos);
  EXPECT_EQ(got.find("38;2;"), std::string::npos);
  EXPECT_EQ(got.find("48;2;"), std::string::npos);
  // The terminal's colour indexes are ANSI's: red and blue trade places with the PC's.
  constexpr std::array<int, 8> kAnsi = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int attr = 0; attr < 128; ++attr) {
    SCOPED_TRACE(attr);
    const int column = attr % 64 + 1, row = attr / 64 + 1;
    const int fg = attr & 15, bg = attr >> 4;
    EXPECT_EQ(t.pty.ColourIndex(column, row, false), (fg & 8) + kAnsi[fg & 7]);
    if (bg != 0) {
      EXPECT_EQ(t.pty.ColourIndex(column, row, true), kAnsi[bg]);
    }
  }
}

// What the exit sends after the normal screen is back: nothing for a palette or a cursor shape
// never set, then the whole last screen with CR LF line ends, as the terminal gets them.
TEST(TerminalPtyTest, TheExitUndoesOnlyWhatWasSentAndPrintsTheWholeScreen) {
  for (bool cursor_shown : {false, true}) {
    SCOPED_TRACE(cursor_shown ? "cursor shown" : "cursor hidden");
    PtyPc t;
    t.pc.ConsoleWrite("first row");
    t.pc.MoveCursor(1, 12);
    t.pc.SetCurrentAttr(0x1F);
    t.pc.ConsoleWrite("row twelve");
    t.pc.MoveCursor(1, 1);
    if (!cursor_shown) t.pc.HideCursor();
    t.Frames(2);
    t.pty.Read();
    const std::size_t before = t.pty.Received().size();
    t.front.Finish(t.pc.LastScreen(), t.pc.dac(), t.pc.EndedByCtrlBreak());
    t.pty.Read();
    const std::string end = t.pty.Received().substr(before);
    EXPECT_EQ(end.find("\x1b]104"), std::string::npos) << "no palette was set";
    EXPECT_EQ(end.find("\x1b]R"), std::string::npos);
    EXPECT_EQ(end.find("\x1b[0 q") != std::string::npos, cursor_shown);
    const std::size_t left = end.find("\x1b[?1049l");
    ASSERT_NE(left, std::string::npos);
    const std::string print = end.substr(left);
    EXPECT_NE(print.find("first row\x1b[0m\r\n\r\n"), std::string::npos) << print;
    EXPECT_NE(print.find("row twelve\x1b[0m\r\n"), std::string::npos) << print;
    EXPECT_EQ(print.find("\r\r"), std::string::npos);
    EXPECT_EQ(std::count(print.begin(), print.end(), '\n'), 12) << "to row 12, no further";
  }
}

// After Ctrl-Break the print is the screen as it was, and then the caret and C on their own line.
TEST(TerminalPtyTest, CtrlBreakPrintsTheScreenThenCaretCOnItsOwnLine) {
  PtyPc t;
  t.pc.MoveCursor(1, 25);
  t.pc.ConsoleWrite(std::string(79, '-'));
  t.pc.PushCtrlBreak();
  EXPECT_THROW(t.pc.ConsoleWrite("x"), ProgramEnd);
  ASSERT_TRUE(t.pc.EndedByCtrlBreak());
  t.pty.Read();
  const std::size_t before = t.pty.Received().size();
  t.front.Finish(t.pc.LastScreen(), t.pc.dac(), t.pc.EndedByCtrlBreak());
  t.pty.Read();
  const std::string end = t.pty.Received().substr(before);
  EXPECT_TRUE(end.ends_with(std::string(79, '-') + "\x1b[0m\r\n^C\r\n")) << end;
}

// A terminal of 80x24 is asked for its 25th row and given its own size back at the end; inside
// tmux it is left as it is.
TEST(TerminalPtyTest, An80x24TerminalIsAskedForA25thRowAndGetsItsSizeBack) {
  {
    PtyPc t(24, 80);
    t.Frames(1);
    t.pty.Read();
    EXPECT_NE(t.pty.Received().find("\x1b[8;25;80t"), std::string::npos);
    t.pty.Resize(80, 25);  // the terminal did as it was asked
    t.Frames(2);
    t.pty.Read();
    const std::size_t before = t.pty.Received().size();
    t.front.Finish(t.pc.LastScreen(), t.pc.dac());
    t.pty.Read();
    EXPECT_NE(t.pty.Received().find("\x1b[8;24;80t", before), std::string::npos);
  }
  {
    PtyPc t(24, 80);
    ::setenv("TMUX", "/tmp/tmux-0/default,1,0", 1);
    TerminalFrontEnd inside(
        TerminalOptions{t.pty.slave(), t.pty.slave(), ColourChoice::kTrueColour});
    ::unsetenv("TMUX");
    t.pty.Read();
    const std::size_t asked = 1;  // the first front end's own request
    const std::string& got = t.pty.Received();
    std::size_t count = 0;
    for (std::size_t at = got.find("\x1b[8;"); at != std::string::npos;
         at = got.find("\x1b[8;", at + 1)) {
      ++count;
    }
    EXPECT_EQ(count, asked) << "no request from inside tmux";
  }
}

// A terminal behind a pipe of `capacity` bytes, played by the test on a clock of its own: each
// time the front end waits for room it takes all the pipe holds, and the wait costs `wait_ns`
// (never more than the front end allowed). Between frames it takes what has come, as a terminal
// reads all the time.
class PacedTerminal {
 public:
  PacedTerminal(int capacity, int64_t wait_ns) : wait_ns_(wait_ns) {
    EXPECT_EQ(::pipe2(fds_.data(), O_CLOEXEC), 0);
    EXPECT_GE(::fcntl(fds_[1], F_SETPIPE_SZ, capacity), capacity);
    ::fcntl(fds_[0], F_SETFL, O_NONBLOCK);
  }
  ~PacedTerminal() {
    ::close(fds_[0]);
    ::close(fds_[1]);
  }
  int input() const { return fds_[1]; }
  int64_t Wait(int64_t timeout_ns) {
    Take();
    ++waits;
    const int64_t spent = std::min(wait_ns_, timeout_ns);
    waited_in_frame_ns += spent;
    return spent;
  }
  void Take() {
    std::array<char, 65536> buffer{};
    for (ssize_t n; (n = ::read(fds_[0], buffer.data(), buffer.size())) > 0;) {
      received.append(buffer.data(), static_cast<std::size_t>(n));
    }
  }
  // Frames whose update has come to its end.
  std::size_t Updates() const {
    std::size_t count = 0;
    for (std::size_t at = received.find("\x1b[?2026l"); at != std::string::npos;
         at = received.find("\x1b[?2026l", at + 1)) {
      ++count;
    }
    return count;
  }
  std::string received;
  uint64_t waits = 0;
  int64_t waited_in_frame_ns = 0;

 private:
  std::array<int, 2> fds_{-1, -1};
  int64_t wait_ns_ = 0;
};

// Passes frames to the terminal front end, and after each one notes what the terminal has.
class FrameWatch : public FrontEnd {
 public:
  FrameWatch(TerminalFrontEnd& inner, PacedTerminal& terminal)
      : inner_(inner), terminal_(terminal) {}
  void OnFrame(Machine& machine, const Frame& frame) override {
    terminal_.waited_in_frame_ns = 0;
    inner_.OnFrame(machine, frame);
    longest_wait_ns = std::max(longest_wait_ns, terminal_.waited_in_frame_ns);
    // Every frame drawn so far is whole at the terminal, this one too.
    terminal_.Take();
    if (terminal_.Updates() < inner_.stats().frames_drawn) ++late;
  }
  void OnKeyRequest(Machine& machine) override { inner_.OnKeyRequest(machine); }
  bool CanShow50Lines() const override { return inner_.CanShow50Lines(); }
  int64_t longest_wait_ns = 0;
  uint64_t late = 0;  // frames not yet whole at the terminal when their frame time ended

 private:
  TerminalFrontEnd& inner_;
  PacedTerminal& terminal_;
};

// On a person's clock, a frame larger than the terminal takes in one write is finished within
// its own frame time, not left for the next frame; a terminal too slow for that is waited for
// most of a frame at most, and the frames it cannot take are dropped. The terminal and its clock
// are the test's, so the machine's own speed plays no part.
TEST(TerminalPtyTest, LargeFramesReachTheTerminalWithinTheirFrame) {
  struct Case {
    const char* terminal;
    int capacity;  // bytes the terminal takes in one write
    int64_t wait_ns;
    bool keeps_up;
  };
  const Case cases[] = {
      {"takes 16 KB a millisecond", 16384, 1'000'000, true},
      {"takes 4 KB every 4 milliseconds", 4096, 4'000'000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.terminal);
    PlainXterm plain;
    PtyScreen keyboard;
    PacedTerminal terminal(c.capacity, c.wait_ns);
    TerminalOptions options{keyboard.slave(), terminal.input(), ColourChoice::kTrueColour};
    options.wait_for_room = [&](int, int64_t timeout_ns) { return terminal.Wait(timeout_ns); };
    TerminalFrontEnd front(options);
    FrameWatch watch(front, terminal);
    Machine pc(watch, MachineOptions{ClockKind::kReal, true});
    // Every cell changes colour each frame, each its own: tens of kilobytes a frame.
    for (int n = 0; n < 40; ++n) {
      uint8_t* cells = pc.TextScreen();
      for (int i = 0; i < kColumns * 25; ++i) {
        cells[i * 2] = 0xB1;  // ▒
        cells[i * 2 + 1] = static_cast<uint8_t>(1 + (n + i) % 15 + (((n + i / 3) % 7) << 4));
      }
      pc.Advance(kFrameNs);
    }
    EXPECT_GT(terminal.waits, 0u) << "every frame went in one write";
    EXPECT_LE(watch.longest_wait_ns, kFrameWaitNs) << "a frame waited into the next one's time";
    if (c.keeps_up) {
      EXPECT_EQ(front.stats().frames_skipped, 0u);
      EXPECT_EQ(watch.late, 0u) << "frames left for the next frame to finish";
      EXPECT_GT(front.stats().frames_drawn, 0u);
    } else {
      EXPECT_GT(front.stats().frames_skipped, 0u) << "the slow terminal was waited for";
    }
  }
}

// The program's beeps reach the terminal as its bell, a few a second at most.
TEST(TerminalPtyTest, BellsRingTheTerminalAFewTimesASecondAtMost) {
  PtyPc t;
  t.Frames(2);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 20; ++i) t.pc.ConsoleWriteByte(7);
  t.Frames(1);
  t.pty.Read();
  const auto bells = [&] {
    return std::count(t.pty.Received().begin(), t.pty.Received().end(), '\a');
  };
  if (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(200)) {
    EXPECT_EQ(bells(), 1) << "twenty beeps at once ring once";
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  t.pc.ConsoleWriteByte(7);
  t.Frames(1);
  t.pty.Read();
  EXPECT_GE(bells(), 2) << "a beep after a pause rings again";
  // However long all that took, no two rings came closer than a quarter of a second.
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_LE(bells(), 1 + elapsed / std::chrono::milliseconds(250));
}

TEST(TerminalPtyTest, ALoneEscapeArrivesAfterThePause) {
  PtyPc t;
  t.pty.Type("\x1b");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(t.pc.GetKey(), 27);  // the virtual clock spins; the pause is wall time
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
}

TEST(TerminalPtyTest, ASlowTerminalSkipsFramesAndTheLatestWins) {
  PtyPc t;
  // Nobody reads the terminal while every frame changes every cell.
  const auto start = std::chrono::steady_clock::now();
  for (int n = 0; n < 400; ++n) {
    t.pc.SetCurrentAttr(static_cast<uint8_t>(1 + n % 15));
    t.pc.MoveCursor(1, 1);
    for (int row = 1; row <= 24; ++row) {
      t.pc.ConsoleWrite(std::string(80, static_cast<char>('A' + (n + row) % 26)));
    }
    t.pc.ConsoleWrite("frame " + std::to_string(n));
    t.Frames(1);
  }
  // Held up, the program would wait for good; any deadline a busy machine meets will do.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30))
      << "the program was held up";
  EXPECT_GT(t.front.stats().frames_skipped, 0u);
  // The terminal catches up: what it shows in the end is the last frame, whole.
  for (int i = 0; i < 50; ++i) {
    t.pty.Read();
    t.Frames(1);
  }
  t.pty.Read();
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(t.pty.Row(row), ShownRow(t.pc, row)) << row;
  EXPECT_EQ(t.pty.Colour(1, 1, false),
            DacRgb(t.pc.GetDacEntry(DacIndexForColour(t.pc.CurrentAttr() & 15))));
}

TEST(TerminalPtyTest, AFloodOfTypedBytesLetsTimeGoOn) {
  PtyPc t;
  // Someone types as fast as the terminal takes it, a few bytes at a time, for as long as the
  // test lasts: whenever the program looks, something new has come.
  std::atomic<bool> stop{false};
  std::thread flood([&] {
    const std::string bytes(16, 'x');
    while (!stop) {
      if (::write(t.pty.master(), bytes.data(), bytes.size()) < 0) std::this_thread::yield();
    }
  });
  // The menu's loop: take a key when one waits, otherwise let time pass. Keys that wait for
  // ever would hold emulated time still; a bounded read a frame lets it run.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int64_t keys = 0;
  while ((t.pc.NowNs() < 70 * kFrameNs || keys < 5000) &&
         std::chrono::steady_clock::now() < give_up) {
    if (t.pc.KeyWaiting()) {
      EXPECT_EQ(t.pc.GetKey(), 'x');
      ++keys;
    }
  }
  stop = true;
  flood.join();
  EXPECT_GE(t.pc.NowNs(), 70 * kFrameNs) << "time stood still under the flood";
  EXPECT_GE(keys, 5000) << "the flood never came";
  // Frames, and with them time, go on because each frame reads only so much.
  EXPECT_LE(t.front.stats().bytes_read, (t.front.stats().frames + 1) * kInputBytesPerFrame);
}

TEST(TerminalPtyTest, GivingTheTerminalBackDoesNotWaitForOneThatTakesNothing) {
  PtyPc t;
  // Nobody reads the terminal (a suspended SSH client): frames fill it up.
  for (int n = 0; t.front.stats().frames_skipped == 0 && n < 2000; ++n) {
    t.pc.MoveCursor(1, 1);
    t.pc.ConsoleWrite(std::string(80 * 24, static_cast<char>('A' + n % 26)));
    t.Frames(1);
  }
  ASSERT_GT(t.front.stats().frames_skipped, 0u);
  std::atomic<bool> finished{false};
  std::thread ending([&] {
    t.front.Finish(t.pc.SnapshotFrame(), t.pc.dac());
    finished = true;
  });
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!finished && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(finished) << "the exit print waited for the terminal";
  while (!finished) t.pty.Read();  // let a stuck write go, so that the thread can end
  ending.join();
  termios modes{};
  ASSERT_EQ(::tcgetattr(t.pty.slave(), &modes), 0);
  EXPECT_NE(modes.c_lflag & ICANON, 0u) << "the terminal has its modes back";
}

}  // namespace
}  // namespace vz
