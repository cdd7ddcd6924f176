#include "host/door/door_front_end.h"

#include <poll.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

#include "formats/cp437.h"
#include "host/door/telnet_session.h"
#include "host/terminal/terminal_cells.h"
#include "machine/clock.h"
#include "machine/machine.h"
#include "machine/raster.h"

namespace vz {

namespace {
// What one read takes of the caller's input; a frame takes kInputBytesPerFrame at most, as the
// terminal does, so that a flood waits on the line (the BIOS ring holds 15 keys in any case).
constexpr std::size_t kReadChunk = 512;
// How often a flood that backs up on the line is answered with a telnet NOP, so that a caller
// who closed its end behind the flood is found out (ProbeForHangUp).
constexpr int64_t kHangUpProbeGapNs = 1'000'000'000;
// What the caller's terminal gets back at the end: colours, autowrap and the cursor.
constexpr std::string_view kLeaveTerminal = "\x1b[0m\x1b[?7h\x1b[?25h";
constexpr uint32_t kNoticeForeground = 15;  // bright white on red
constexpr uint32_t kNoticeBackground = 4;

// The notice fits the page's width with a column to spare each side: a long handle is
// shortened with an ellipsis.
std::string TimeUpText(const std::string& user) {
  const std::string before = "Your time on the BBS is up";
  const std::string after = " - Vortzine closes with its credits";
  const std::size_t room =
      static_cast<std::size_t>(kColumns - 2) - before.size() - after.size() - 2;
  std::string who = user.size() > room ? user.substr(0, room - 3) + "..." : user;
  return before + (who.empty() ? "" : ", " + who) + after;
}

std::string IdleText(const std::string& user, int64_t lead_ns) {
  const std::string who = user.empty() ? "" : ", " + user;
  return "Still there" + who + "? Press a key, or Vortzine closes in " +
         std::to_string(lead_ns / 1'000'000'000) + " seconds";
}

// `text` across the bottom row, over whatever shows there.
void BottomRowNotice(TermScreen& screen, std::string text) {
  text = text.substr(0, kColumns);
  const int first = (kColumns - static_cast<int>(text.size())) / 2 + 1;
  for (int column = 1; column <= kColumns; ++column) {
    const int at = column - first;
    const char c = at >= 0 && at < static_cast<int>(text.size()) ? text[at] : ' ';
    screen.At(column, screen.rows) =
        TermCell{Cp437ToUnicode(static_cast<uint8_t>(c)), kNoticeForeground, kNoticeBackground};
  }
}
}  // namespace

int64_t IdleNoticeLeadNs(int64_t idle_ns) {
  return std::min<int64_t>(60'000'000'000, idle_ns / 2);
}

DoorFrontEnd::DoorFrontEnd(DoorOptions options)
    : options_(std::move(options)),
      line_(options_.in_fd, options_.out_fd, options_.kind),
      fit_("your terminal's window", ""),
      unsent_known_(line_.Unsent().has_value()),
      stuck_(options_.stuck_caller_ms) {
  if (options_.telnet) telnet_ = std::make_unique<TelnetSession>();
  // The terminal's answers may come late, after the greeting: they are never keys.
  decoder_.KeepReports(true);
  fit_.AllowOneRowShort(true);  // an 80x24 caller reads the magazine too
  if (auto size = line_.TerminalSize()) UseScreenSize(size->first, size->second);
}

DoorFrontEnd::~DoorFrontEnd() = default;

// ---------------------------------------------------------------- the greeting

std::optional<int> DoorFrontEnd::Greet() {
  if (telnet_) {
    telnet_->Negotiate();
    TakeTelnetOutput();
  }
  Send(CallerProbe::Questions());
  CallerProbe probe;
  const int64_t deadline = MonotonicNs() + kGreetingNs;
  Outside outside;
  // Set where the wait ends: one that went on past the answers would end at the deadline.
  stats_.greeting = GreetingEnd::kAnswered;
  while (!probe.Done() && !outside.end_code) {
    input_budget_ = kInputBytesPerFrame;
    const int64_t left_ns = deadline - MonotonicNs();
    if (left_ns <= 0) {
      stats_.greeting = GreetingEnd::kTimedOut;
      break;
    }
    // While telnet's answers wait for the caller, its input waits too: only a hang-up wakes us.
    const short reading = answer_bytes_ < kTelnetAnswerBytes ? POLLIN : POLLRDHUP;
    std::array<pollfd, 3> fds = {
        pollfd{line_.read_fd(), reading, 0},
        pollfd{signals_.fd(), POLLIN, 0},
        pollfd{pending_.empty() ? -1 : line_.write_fd(), POLLOUT, 0},
    };
    ::poll(fds.data(), fds.size(), static_cast<int>(left_ns / 1'000'000) + 1);
    Drain();
    ReadSignals(outside);
    ReadLine(outside, &probe);
  }
  if (outside.end_code) stats_.greeting = GreetingEnd::kEnded;
  caller_ = probe.terminal();
  if (!caller_.answered) caller_.utf8 = NamesHint() == EncodingHint::kUtf8;
  writer_ = CellWriter(caller_.ice ? ColourDepth::kAnsiBbsIce : ColourDepth::kAnsiBbs,
                       caller_.utf8 ? GlyphEncoding::kUtf8 : GlyphEncoding::kCp437);
  writer_.SetLastCellScrolls(caller_.last_cell_scrolls);
  PlaceScreen();
  if (outside.ctrl_break) keys_.push_back(TerminalKey{TerminalKey::Kind::kCtrlBreak, {}});
  return outside.end_code;
}

// What the caller's terminal is called: telnet's terminal type, or on a terminal line (ssh, a
// getty) TERM and the locale the door was started with.
EncodingHint DoorFrontEnd::NamesHint() const {
  if (telnet_) return HintFromNames(telnet_->terminal_type(), "");
  if (options_.kind != LineKind::kTerminal) return EncodingHint::kNone;
  const auto variable = [](const char* name) {
    const char* value = std::getenv(name);
    return std::string_view(value ? value : "");
  };
  std::string_view locale = variable("LC_ALL");
  if (locale.empty()) locale = variable("LC_CTYPE");
  if (locale.empty()) locale = variable("LANG");
  return HintFromNames(variable("TERM"), locale);
}

void DoorFrontEnd::Say(std::string_view text) {
  Send(text);
}

void DoorFrontEnd::Flush() {
  FlushBefore(MonotonicNs() + kFinishNs);
}

// ---------------------------------------------------------------- what comes in

void DoorFrontEnd::ReadSignals(Outside& outside) {
  while (const int signal = signals_.Next()) {
    if (const std::optional<ExitStatus> status = EndingStatus(signal)) {
      outside.end_code = *status;
      continue;
    }
    switch (signal) {
      case SIGINT:
        outside.ctrl_break = true;
        break;
      case SIGWINCH:
        if (auto size = line_.TerminalSize()) UseScreenSize(size->first, size->second);
        break;
      default:
        break;  // SIGPIPE: the write that raised it has failed and says so itself
    }
  }
}

void DoorFrontEnd::ReadLine(Outside& outside, CallerProbe* probe, bool readable) {
  std::array<char, kReadChunk> buffer{};
  bool all_read = !readable;
  while (readable && input_budget_ > 0 && answer_bytes_ < kTelnetAnswerBytes) {
    const std::size_t n = line_.Read(
        buffer.data(), static_cast<std::size_t>(std::min<uint64_t>(buffer.size(), input_budget_)));
    if (n == 0) {
      all_read = true;
      break;
    }
    input_budget_ -= n;
    stats_.bytes_read += n;
    input_.clear();
    const std::string_view got(buffer.data(), n);
    if (telnet_) {
      std::string data;
      telnet_->Receive(got, data);
      answer_bytes_ += TakeTelnetOutput();  // its answers to the caller's options
      line_ends_.Filter(data, input_);
    } else {
      line_ends_.Filter(got, input_);
    }
    decoder_.Feed(input_, MonotonicNs(), keys_);
  }
  // Input left on the line: a hang-up behind it ends the door now, not once a paste of
  // megabytes has been read through the frames' budget.
  if (!all_read) {
    line_.LookForHangUp();
    ProbeForHangUp();
  }
  if (line_.hung_up()) {
    keys_.clear();  // nobody is there to read what they would bring
    outside.end_code = kExitCarrierLost;
    return;
  }
  if (decoder_.Holding()) decoder_.Poll(MonotonicNs(), keys_);
  for (const std::string& report : decoder_.TakeReports()) {
    if (probe) probe->TakeAnswer(report);
  }
  if (telnet_) {
    if (telnet_->TakeInterrupt()) outside.ctrl_break = true;
    if (telnet_->TakeResize()) UseScreenSize(telnet_->columns(), telnet_->rows());
  }
}

// A caller who closed its end of a TCP line after a paste: the paste waits in its kernel
// ahead of the end of file, which the door would read only after the whole paste. A byte sent
// to a socket closed at the far end is answered with a reset, seen at once.
void DoorFrontEnd::ProbeForHangUp() {
  if (!telnet_ || line_.hung_up() || !pending_.empty()) return;  // bytes on their way do as well
  const int64_t now = MonotonicNs();
  if (last_probe_ns_ != 0 && now - last_probe_ns_ < kHangUpProbeGapNs) return;
  last_probe_ns_ = now;
  telnet_->Nop();
  TakeTelnetOutput();
  Drain();
}

void DoorFrontEnd::UseScreenSize(int columns, int rows) {
  fit_.SetScreenSize(columns, rows);
  PlaceScreen();
  writer_.Invalidate();
  delivery_.RedrawNext();
}

// A caller wider than the page (a 132-column terminal) gets it centred.
void DoorFrontEnd::PlaceScreen() {
  const int columns = fit_.columns();
  writer_.SetGeometry(std::max(columns - kColumns, 0) / 2, 0, std::max(columns, kColumns));
}

void DoorFrontEnd::Apply(Machine& machine, const Outside& outside) {
  if (outside.ctrl_break) machine.PushCtrlBreak();
  if (outside.end_code && !end_code_) {
    end_code_ = outside.end_code;
    if (*end_code_ == kExitCarrierLost) Lose();
    machine.RequestEnd(*end_code_);
  }
}

void DoorFrontEnd::Look(Machine& machine) {
  now_ns_ = machine.NowNs();
  Outside outside;
  // A caller in a menu looks a hundred times a second and almost always finds nothing: one
  // poll says so for both descriptors, where a read of each would take two calls.
  std::array<pollfd, 2> fds = {pollfd{signals_.fd(), POLLIN, 0},
                               pollfd{line_.read_fd(), POLLIN | POLLRDHUP, 0}};
  const bool polled = ::poll(fds.data(), fds.size(), 0) >= 0;
  if (!polled || fds[0].revents != 0) ReadSignals(outside);
  ReadLine(outside, nullptr, !polled || fds[1].revents != 0);
  Apply(machine, outside);
  Deliver(machine);
  if (!pending_.empty()) Drain();
  WatchTime(machine);
}

void DoorFrontEnd::Deliver(Machine& machine) {
  // Once the time is up, or the caller was idle too long, the magazine is closing.
  const bool time_up = time_up_ns_.has_value() || close_asked_;
  if (!keys_.empty()) last_key_ns_ = now_ns_;
  for (const TerminalKey& key : keys_) {
    switch (key.kind) {
      case TerminalKey::Kind::kKey:
        // Once the time is up the magazine is closing: its keys are no longer taken.
        if (!time_up && fit_.TakeKey(key.key)) delivery_.RedrawNext();
        break;
      case TerminalKey::Kind::kCtrlBreak:
        machine.PushCtrlBreak();
        break;
      case TerminalKey::Kind::kSuspend:
        break;  // a caller has no job control
    }
  }
  keys_.clear();
  for (const PcKey& key : fit_.TakeKeys()) machine.PushKey(key);
}

void DoorFrontEnd::WatchTime(Machine& machine) {
  if (unsent_known_ && owed_bytes_ > 0) WatchTaken();
  const bool owing = unsent_known_ ? owed_bytes_ > 0 : !pending_.empty();
  if (owing && !lost_ && stuck_.Stuck()) {
    // A minute without the caller taking a byte: nobody reads the line any more.
    Apply(machine, Outside{kExitCarrierLost, false});
  }
  if (options_.time_left_ns && !time_up_ns_ && now_ns_ >= *options_.time_left_ns) {
    time_up_ns_ = now_ns_;
    delivery_.RedrawNext();
  }
  if (time_up_ns_ && !close_asked_ && now_ns_ - *time_up_ns_ >= kTimeUpNoticeNs) {
    close_asked_ = true;
    stats_.closed_for_time = true;
    delivery_.RedrawNext();
    machine.RequestClose();
  }
  WatchIdle(machine);
}

// The caller pressed no key for the idle limit: the notice, then the close of time up.
void DoorFrontEnd::WatchIdle(Machine& machine) {
  if (!options_.idle_ns || close_asked_) return;
  const int64_t idle_ns = now_ns_ - last_key_ns_;
  const bool notice = idle_ns >= *options_.idle_ns - IdleNoticeLeadNs(*options_.idle_ns);
  if (notice != idle_notice_) {
    idle_notice_ = notice;
    delivery_.RedrawNext();
  }
  if (idle_ns >= *options_.idle_ns) {
    close_asked_ = true;
    stats_.closed_for_idle = true;
    idle_notice_ = false;
    delivery_.RedrawNext();
    machine.RequestClose();
  }
}

void DoorFrontEnd::OnKeyRequest(Machine& machine) {
  Look(machine);
}

// ---------------------------------------------------------------- what goes out

void DoorFrontEnd::OnFrame(Machine& machine, const Frame& frame) {
  ++stats_.frames;
  input_budget_ = kInputBytesPerFrame;
  Look(machine);
  fit_.SetPageRows(frame.rows);
  if (lost_) return;
  // The line is behind while it holds the last frame: a later one brings the latest screen.
  const FrameDelivery::Dress dress = [this](TermScreen& screen) { DressScreen(screen); };
  if (delivery_.Deliver(frame, !pending_.empty(), stats_, dress) != Delivered::kNothing) {
    Send(delivery_.bytes());
  }
}

void DoorFrontEnd::DressScreen(TermScreen& screen) const {
  screen.cursor_style = 0;
  if (time_up_ns_ && !close_asked_) {
    BottomRowNotice(screen, TimeUpText(options_.user));
  } else if (idle_notice_ && options_.idle_ns) {
    BottomRowNotice(screen, IdleText(options_.user, IdleNoticeLeadNs(*options_.idle_ns)));
  }
}

void DoorFrontEnd::OnBell() {
  if (lost_) return;
  if (bell_.Ring(MonotonicNs())) Send("\a");
}

void DoorFrontEnd::Send(std::string_view bytes) {
  if (lost_) return;
  if (telnet_) {
    telnet_->Send(bytes);
    TakeTelnetOutput();
  } else {
    Queue(bytes);
  }
  Drain();
}

std::size_t DoorFrontEnd::TakeTelnetOutput() {
  std::string& out = telnet_->outbox();
  const std::size_t taken = out.size();
  Queue(out);
  out.clear();
  return taken;
}

void DoorFrontEnd::Queue(std::string_view bytes) {
  if (lost_ || bytes.empty()) return;
  pending_.append(bytes);
  if (unsent_known_) owed_bytes_ += bytes.size();
  stats_.queued_bytes_peak =
      std::max<uint64_t>(stats_.queued_bytes_peak, pending_.size() - pending_from_);
}

bool DoorFrontEnd::Drain() {
  // Where the kernel held nothing for the caller at the last look, it cannot have taken
  // anything since: the kernel is asked only what it holds after our writes.
  const bool kernel_clear = owed_bytes_ == pending_.size() - pending_from_;
  if (unsent_known_ && !kernel_clear) WatchTaken();  // what the caller took since the last look
  const bool nothing_to_write = pending_from_ == pending_.size();
  while (pending_from_ < pending_.size()) {
    const std::size_t n = line_.Write(std::string_view(pending_).substr(pending_from_));
    if (n == 0) break;
    pending_from_ += n;
    stats_.bytes_written += n;
    // A line that cannot say what it still holds: a write taken is all there is to go by.
    if (!unsent_known_) stuck_.Took();
  }
  if (line_.hung_up()) Lose();
  const bool drained = pending_from_ == pending_.size();
  if (drained) {
    pending_.clear();
    pending_from_ = 0;
    answer_bytes_ = 0;
  }
  if (unsent_known_) {
    // The level after our writes, for the next look to compare with.
    if (!(kernel_clear && nothing_to_write)) WatchTaken();
  } else if (!drained) {
    stuck_.Refused();
  }
  return drained;
}

// A write only moves bytes from our queue to the kernel's, which a caller who never reads
// lets through until its buffer is full, an hour of frames for a large one: the caller has
// taken bytes only when what it is owed, the kernel's unsent bytes and ours, went down.
void DoorFrontEnd::WatchTaken() {
  if (lost_) return;
  const std::size_t unsent = line_.Unsent().value_or(0);
  const std::size_t owed = unsent + (pending_.size() - pending_from_);
  if (owed < owed_bytes_ || owed == 0) stuck_.Took();
  if (owed > 0) stuck_.Refused();
  owed_bytes_ = owed;
}

void DoorFrontEnd::Lose() {
  lost_ = true;
  pending_.clear();
  pending_from_ = 0;
  answer_bytes_ = 0;
  owed_bytes_ = 0;
}

void DoorFrontEnd::FlushBefore(int64_t deadline_ns) {
  while (!lost_ && !Drain()) {
    const int64_t left_ns = deadline_ns - MonotonicNs();
    if (left_ns <= 0) return;
    pollfd p{line_.write_fd(), POLLOUT, 0};
    ::poll(&p, 1, static_cast<int>(left_ns / 1'000'000) + 1);
  }
}

void DoorFrontEnd::Finish(const Frame& last) {
  if (lost_) return;
  const int64_t deadline = MonotonicNs() + kFinishNs;
  // What is still on its way goes first, so that the last screen is drawn against what the
  // caller has.
  FlushBefore(deadline);
  if (!fit_.TooSmall()) {
    time_up_ns_.reset();
    if (delivery_.Draw(last, stats_, [this](TermScreen& screen) { DressScreen(screen); }) !=
        Delivered::kNothing) {
      Send(delivery_.bytes());
    }
  }
  Send(kLeaveTerminal);
  FlushBefore(deadline);
}

}  // namespace vz
