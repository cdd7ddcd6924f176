// The front end on a pseudo-terminal, its output read back through libvterm: what a terminal
// shows after the bytes, keys typed into it, and a terminal too slow to keep up.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>

#include "formats/cp437.h"
#include "host/terminal/terminal_front_end.h"
#include "machine/beam.h"
#include "machine/machine.h"
#include "machine/program_end.h"

namespace vz {
namespace {

// A pseudo-terminal whose far end is a libvterm screen.
class PtyScreen {
 public:
  explicit PtyScreen(int rows = 30) {
    winsize size{};
    size.ws_col = 100;
    size.ws_row = static_cast<unsigned short>(rows);
    EXPECT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    vt_ = vterm_new(rows, 100);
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

struct PtyPc {
  explicit PtyPc(int rows = 30)
      : pty(rows),
        front(TerminalOptions{pty.slave(), pty.slave(), ColourChoice::kTrueColour}),
        pc(front, MachineOptions{ClockKind::kVirtual, front.CanShow50Lines()}) {}
  void Frames(int n) { pc.Advance(int64_t{n} * kFrameNs); }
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
  EXPECT_FALSE(t.front.CanShow50Lines()) << "30 rows cannot show 50";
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
  EXPECT_LE(bells(), 3);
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

}  // namespace
}  // namespace vz
