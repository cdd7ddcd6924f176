#include "host/terminal/terminal_front_end.h"

#include <fcntl.h>
#include <linux/kd.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string_view>
#include <utility>

#include "formats/cast_recorder.h"
#include "machine/beam.h"
#include "machine/clock.h"
#include "machine/machine.h"
#include "machine/raster.h"

namespace vz {

namespace {
constexpr std::string_view kHideCursor = "\x1b[?25l";
// Ends a half-sent escape sequence and a synchronized update, then puts colours and the cursor
// back: all the drawing ever changes. CAN (0x18) cancels whatever sequence the terminal was in
// the middle of.
constexpr std::string_view kResetDrawing = "\x18\x1b[?2026l\x1b[0m\x1b[?25h";
constexpr std::string_view kResetCursorStyle = "\x1b[0 q";
// A terminal without a second screen has the magazine cleared away instead.
constexpr std::string_view kClearScreen = "\x1b[H\x1b[2J";
constexpr int kLedsFollowKeyboard = 0xFF;  // KDSETLED: the lights show the lock keys again

// The signals whose default is to end the process and that the program does not turn into an
// end of its own (SIGINT, SIGTERM and SIGHUP are read from the signal descriptor): a crash, or
// a signal nobody here sends. Each gives the terminal back first, then ends the process as it
// would have. SIGXFSZ is ignored by the program as a whole; the real-time signals are added
// where they are installed.
constexpr std::array<int, 17> kEndingSignals = {
    SIGSEGV, SIGABRT, SIGFPE,    SIGBUS,  SIGILL,  SIGQUIT,   SIGTRAP, SIGSYS,  SIGUSR1,
    SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGSTKFLT, SIGPWR,  SIGPIPE,
};

// Every ending signal, the real-time ones among them.
std::vector<int> EndingSignals() {
  std::vector<int> signals(kEndingSignals.begin(), kEndingSignals.end());
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) signals.push_back(s);
  return signals;
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// What a crash needs to give the terminal back from inside a signal handler. The handler can
// reach nothing else, so this is the one piece of state outside any object; it is written
// before the handlers are installed and only read by them.
struct CrashRestore {
  int fd = -1;  // where the bytes go (never blocking, so a stuck terminal cannot hang us)
  int termios_fd = -1;
  int lights_fd = -1;  // a virtual console whose lights we set
  int flags_fd = -1;   // a shared description whose flags we changed, and the flags it had
  int flags = 0;
  termios saved{};
  std::array<char, 64> bytes{};
  std::size_t length = 0;
};

CrashRestore& TheCrashRestore() {
  static CrashRestore restore;
  return restore;
}

void OnCrash(int signo) {
  const CrashRestore& r = TheCrashRestore();
  if (r.fd >= 0) {
    [[maybe_unused]] const ssize_t n = ::write(r.fd, r.bytes.data(), r.length);
    ::tcsetattr(r.termios_fd, TCSANOW, &r.saved);
    if (r.lights_fd >= 0) ::ioctl(r.lights_fd, KDSETLED, kLedsFollowKeyboard);
    if (r.flags_fd >= 0) ::fcntl(r.flags_fd, F_SETFL, r.flags);
  }
  // The handler was installed to run once: raising again ends the process as the signal would
  // (once the handler returns, for the signal is blocked while it runs).
  ::raise(signo);
}

termios RawMode(termios t) {
  t.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  t.c_cflag |= CS8;
  t.c_cc[VMIN] = 0;  // reads return at once with what has arrived
  t.c_cc[VTIME] = 0;
  return t;
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// A terminal may be asked to resize itself (xterm and others do it), but not through tmux or
// screen, which size their panes themselves, nor on a virtual console.
bool MayAskToResize(bool virtual_console) {
  const std::string term = Environment("TERM");
  return !virtual_console && Environment("TMUX").empty() && Environment("STY").empty() &&
         !term.starts_with("screen") && !term.starts_with("tmux");
}

std::string ResizeRequest(int columns, int rows) {
  return "\x1b[8;" + std::to_string(rows) + ";" + std::to_string(columns) + "t";
}
}  // namespace

bool IsTerminal(int fd) {
  return ::isatty(fd) == 1;
}

TerminalFrontEnd::TerminalFrontEnd(TerminalOptions options)
    : options_(std::move(options)),
      // First, while nothing else has been changed that would need undoing if it fails.
      signals_({SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGTSTP, SIGCONT}, options_.open_signal_fd),
      fit_("the terminal", "or run vortzine --window"),
      writer_(ChooseDepth(options_.colours, options_.caps, Environment("COLORTERM"),
                          Environment("TERM"))) {
  OpenOutput();
  SaveModes();
  PrepareCrashRestore();
  ReadSize();
  first_columns_ = columns_;
  first_rows_ = rows_;
  StartCast();
  EnterScreen();
  AskForSize();
}

void TerminalFrontEnd::OpenOutput() {
  // Our own open of the terminal, so that making it non-blocking leaves the shell's alone.
  if (const char* name = ::ttyname(options_.out_fd)) {
    write_fd_ = ::open(name, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    own_write_fd_ = write_fd_ >= 0;
  }
  if (!own_write_fd_) {
    write_fd_ = options_.out_fd;
    saved_out_flags_ = ::fcntl(write_fd_, F_GETFL);
    if (saved_out_flags_ >= 0) ::fcntl(write_fd_, F_SETFL, saved_out_flags_ | O_NONBLOCK);
  }
}

void TerminalFrontEnd::SaveModes() {
  termios modes{};
  if (::tcgetattr(options_.in_fd, &modes) == 0) saved_ = std::make_unique<termios>(modes);
  // On a virtual console the keyboard lights are ours to set while we run.
  unsigned char leds = 0;
  lights_ = ::ioctl(options_.out_fd, KDGETLED, &leds) == 0;
}

void TerminalFrontEnd::PrepareCrashRestore() {
  CrashRestore& crash = TheCrashRestore();
  std::string bytes(kResetDrawing);
  bytes += options_.caps.leave_screen.empty() ? kClearScreen : options_.caps.leave_screen;
  if (!saved_ || bytes.size() > crash.bytes.size()) return;
  std::memcpy(crash.bytes.data(), bytes.data(), bytes.size());
  crash.length = bytes.size();
  crash.saved = *saved_;
  crash.termios_fd = options_.in_fd;
  crash.lights_fd = lights_ ? options_.out_fd : -1;
  crash.flags_fd = own_write_fd_ ? -1 : write_fd_;
  crash.flags = saved_out_flags_;
  crash.fd = write_fd_;
  struct sigaction action {};
  action.sa_handler = OnCrash;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int s : EndingSignals()) {
    // A signal the program was started with ignored stays ignored.
    struct sigaction before {};
    if (::sigaction(s, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    ::sigaction(s, &action, nullptr);
    handled_ending_signals_.push_back(s);
  }
}

void TerminalFrontEnd::StartCast() {
  if (!options_.cast) return;
  cast_start_ns_ = MonotonicNs();
  CastHeader header{columns_, rows_, std::time(nullptr)};
  if (const char* term = std::getenv("TERM")) header.term = term;
  if (const char* shell = std::getenv("SHELL")) header.shell = shell;
  options_.cast->Start(header);
}

TerminalFrontEnd::~TerminalFrontEnd() {
  if (!finished_) {
    LeaveScreen();
    GiveSizeBack();
  }
  TheCrashRestore().fd = -1;
  for (int s : handled_ending_signals_) ::signal(s, SIG_DFL);
  // The signals are given back last, as the member taken first.
  if (own_write_fd_) ::close(write_fd_);
  if (saved_out_flags_ >= 0) ::fcntl(write_fd_, F_SETFL, saved_out_flags_);
}

void TerminalFrontEnd::ReadSize() {
  winsize ws{};
  if (::ioctl(options_.out_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    const bool changed = ws.ws_col != columns_ || ws.ws_row != rows_;
    columns_ = ws.ws_col;
    rows_ = ws.ws_row;
    if (changed && options_.cast && options_.cast->IsOpen()) {
      options_.cast->Resize(MonotonicNs() - cast_start_ns_, columns_, rows_);
    }
  }
  fit_.SetScreenSize(columns_, rows_);
}

void TerminalFrontEnd::AskForSize() {
  // Many terminals open at 80x24: where the terminal allows it, it is asked for the 25th row.
  if ((columns_ >= kColumns && rows_ >= kBaseRows) || !MayAskToResize(lights_)) return;
  asked_for_size_ = true;
  asked_columns_ = std::max(columns_, kColumns);
  asked_rows_ = std::max(rows_, kBaseRows);
  Send(ResizeRequest(asked_columns_, asked_rows_));
}

void TerminalFrontEnd::GiveSizeBack() {
  if (!asked_for_size_ || output_dead_) return;
  asked_for_size_ = false;
  ReadSize();
  // Only a terminal that took the size it was asked for; one the reader sized since stays.
  if (columns_ != asked_columns_ || rows_ != asked_rows_) return;
  const std::string request = ResizeRequest(first_columns_, first_rows_);
  if (options_.cast) options_.cast->Output(MonotonicNs() - cast_start_ns_, request);
  WriteAll(write_fd_, request);
}

void TerminalFrontEnd::EnterScreen() {
  if (saved_) {
    const termios raw = RawMode(*saved_);
    ::tcsetattr(options_.in_fd, TCSANOW, &raw);
  }
  Send(options_.caps.enter_screen);
  Send(kHideCursor);
  writer_.Invalidate();
  fit_.SetNoticeShown(false);
  delivery_.RedrawNext();
  lights_shown_ = -1;
  in_screen_ = true;
}

void TerminalFrontEnd::LeaveScreen(std::string_view print) {
  if (!in_screen_) return;
  in_screen_ = false;
  FlushBlocking(500);
  std::string bytes(kResetDrawing);
  if (writer_.CursorStyleSent()) bytes += kResetCursorStyle;
  bytes += options_.caps.leave_screen.empty() ? kClearScreen : options_.caps.leave_screen;
  bytes += print;
  // Still in raw mode, so the line ends go out as they are, CR LF.
  Send(bytes);
  FlushBlocking(print.empty() ? 500 : 2000);
  if (lights_) ::ioctl(options_.out_fd, KDSETLED, kLedsFollowKeyboard);
  if (saved_) ::tcsetattr(options_.in_fd, TCSANOW, saved_.get());
}

void TerminalFrontEnd::Finish(const Frame& last, const Dac& dac, bool ctrl_break) {
  if (finished_) return;
  finished_ = true;
  LeaveScreen(NormalScreenText(last, dac, writer_.depth(), ctrl_break, columns_));
  GiveSizeBack();
}

// ---------------------------------------------------------------- output

void TerminalFrontEnd::Send(std::string_view bytes) {
  if (output_dead_) return;
  if (options_.cast) options_.cast->Output(MonotonicNs() - cast_start_ns_, bytes);
  pending_.append(bytes);
  Drain();
}

bool TerminalFrontEnd::Drain() {
  while (pending_from_ < pending_.size()) {
    const ssize_t n =
        ::write(write_fd_, pending_.data() + pending_from_, pending_.size() - pending_from_);
    if (n > 0) {
      pending_from_ += static_cast<std::size_t>(n);
      stats_.bytes_written += static_cast<uint64_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) {
      output_dead_ = true;  // hung up: nothing will read what we write
      pending_.clear();
      pending_from_ = 0;
    }
    return false;
  }
  pending_.clear();
  pending_from_ = 0;
  return true;
}

void TerminalFrontEnd::FlushBlocking(int timeout_ms) {
  const int64_t deadline = MonotonicNs() + int64_t{timeout_ms} * 1'000'000;
  while (!output_dead_ && !Drain()) {
    const int64_t left_ms = (deadline - MonotonicNs()) / 1'000'000;
    if (left_ms <= 0) break;
    pollfd p{write_fd_, POLLOUT, 0};
    ::poll(&p, 1, static_cast<int>(left_ms));
  }
  pending_.clear();
  pending_from_ = 0;
}

int64_t WaitForRoom(int fd, int64_t timeout_ns) {
  const int64_t start = MonotonicNs();
  pollfd p{fd, POLLOUT, 0};
  const timespec wait{static_cast<time_t>(timeout_ns / 1'000'000'000),
                      static_cast<long>(timeout_ns % 1'000'000'000)};
  ::ppoll(&p, 1, &wait, nullptr);
  return MonotonicNs() - start;
}

void TerminalFrontEnd::DrainWithin(int64_t timeout_ns) {
  int64_t left_ns = timeout_ns;
  while (!output_dead_ && !Drain()) {
    if (left_ns <= 0) return;  // the rest goes when the terminal has room, or the frame is dropped
    left_ns -= std::max<int64_t>(options_.wait_for_room(write_fd_, left_ns), 0);
  }
}

void TerminalFrontEnd::FollowLights(uint8_t keyboard_flags) {
  if (!lights_) return;
  // BIOS flag bits 4-6 (Scroll, Num, Caps) to the console's LED_SCR, LED_NUM, LED_CAP.
  const int leds = ((keyboard_flags >> 4) & 1 ? LED_SCR : 0) |
                   ((keyboard_flags >> 5) & 1 ? LED_NUM : 0) |
                   ((keyboard_flags >> 6) & 1 ? LED_CAP : 0);
  if (leds == lights_shown_) return;
  if (::ioctl(options_.out_fd, KDSETLED, leds) != 0) lights_ = false;
  lights_shown_ = leds;
}

void TerminalFrontEnd::OnFrame(Machine& machine, const Frame& frame) {
  ++stats_.frames;
  input_budget_ = kInputBytesPerFrame;
  fit_.SetPageRows(frame.rows);
  ServiceSignals(machine);
  ReadInput(machine);
  FollowLights(frame.keyboard_flags);
  if (!in_screen_ || output_dead_) return;
  // The terminal is behind while it has not taken the last frame: this one is dropped.
  const Delivered delivered = delivery_.Deliver(frame, !Drain(), stats_, [this](TermScreen& s) {
    if (!options_.caps.cursor_style) s.cursor_style = 0;
    writer_.SetGeometry(0, 0, columns_);
  });
  if (delivered == Delivered::kNothing) return;
  Send(delivery_.bytes());
  if (delivered != Delivered::kFrame) return;
  // A frame larger than the terminal takes at once is finished within its own frame time, so
  // that it does not arrive a frame late. Only a person's clock has frame times.
  if (!pending_.empty() && machine.OnRealClock()) DrainWithin(kFrameWaitNs);
}

void TerminalFrontEnd::OnBell() {
  if (!in_screen_ || output_dead_) return;
  if (bell_.Ring(MonotonicNs())) Send("\a");
}

// ---------------------------------------------------------------- input and signals

void TerminalFrontEnd::OnKeyRequest(Machine& machine) {
  ServiceSignals(machine);
  ReadInput(machine);
  if (!pending_.empty()) Drain();
}

void TerminalFrontEnd::ReadInput(Machine& machine) {
  std::array<char, 256> buffer{};
  while (input_budget_ > 0) {
    const std::size_t wanted = std::min<std::size_t>(buffer.size(), input_budget_);
    const ssize_t n = ::read(options_.in_fd, buffer.data(), wanted);
    if (n <= 0) break;
    input_budget_ -= static_cast<uint64_t>(n);
    stats_.bytes_read += static_cast<uint64_t>(n);
    decoder_.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)), MonotonicNs(),
                  keys_);
    if (static_cast<std::size_t>(n) < wanted) break;
  }
  if (decoder_.Holding()) decoder_.Poll(MonotonicNs(), keys_);
  Deliver(machine);
}

void TerminalFrontEnd::Deliver(Machine& machine) {
  for (const TerminalKey& key : keys_) {
    switch (key.kind) {
      case TerminalKey::Kind::kKey:
        // A key that goes on with the tall page shown in part is not the magazine's.
        if (fit_.TakeKey(key.key)) delivery_.RedrawNext();
        break;
      case TerminalKey::Kind::kCtrlBreak:
        machine.PushCtrlBreak();  // ends the magazine whatever shows
        break;
      case TerminalKey::Kind::kSuspend:
        Suspend();
        break;
    }
  }
  keys_.clear();
  for (const PcKey& key : fit_.TakeKeys()) machine.PushKey(key);
}

void TerminalFrontEnd::Suspend() {
  LeaveScreen();
  // Stop as a job does on Ctrl-Z; the shell's fg continues from here.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  ::raise(SIGTSTP);
  ::sigprocmask(SIG_BLOCK, &stop, nullptr);
  ReadSize();
  EnterScreen();
}

void TerminalFrontEnd::ServiceSignals(Machine& machine) {
  while (const int signal = signals_.Next()) {
    if (const std::optional<ExitStatus> status = EndingStatus(signal)) {
      // After SIGHUP the terminal is usually gone, and writing to it fails at once; if it is
      // still there it gets its settings back like after any other end.
      machine.RequestEnd(*status);
      continue;
    }
    switch (signal) {
      case SIGINT:
        machine.PushCtrlBreak();
        break;
      case SIGTSTP:
        Suspend();
        break;
      case SIGCONT:
        // Continued after a stop we did not make ourselves: the shell may have changed the
        // terminal's modes, and the screen is whatever was drawn meanwhile.
        if (in_screen_) EnterScreen();
        break;
      case SIGWINCH:
        ReadSize();
        writer_.Invalidate();
        delivery_.RedrawNext();
        break;
      default:
        break;
    }
  }
}

}  // namespace vz
