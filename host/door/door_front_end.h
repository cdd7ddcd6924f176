// The door front end: the magazine for one BBS caller on the line a BBS, inetd or systemd
// handed over. The whole screen in the 16 colours of ANSI-BBS, code page 437 or UTF-8 as the
// caller's terminal takes it, drawn by difference; the caller's keys; telnet through libtelnet
// on a telnet line. Nothing ever waits on the caller: while the line is full, frames are
// dropped and the next one drawn brings the caller the latest screen. A caller who hangs up
// (keys still queued behind the hang-up are dropped), or takes nothing for a minute (by what
// the kernel still holds for it, not by whether it accepts more), ends the program with the
// carrier code. What a caller can make the door queue is bounded: one frame, and telnet's
// answers up to kTelnetAnswerBytes, past which its line is not read.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/door/caller_terminal.h"
#include "host/door/telnet_session.h"
#include "host/front_end/bell_limiter.h"
#include "host/front_end/frame_delivery.h"
#include "host/front_end/input_budget.h"
#include "host/front_end/signal_watch.h"
#include "host/line/caller_wait.h"
#include "host/line/descriptor_line.h"
#include "host/terminal/cell_writer.h"
#include "host/terminal/key_decoder.h"
#include "host/terminal/screen_fit.h"
#include "machine/exit_status.h"
#include "machine/frame.h"
#include "machine/front_end.h"

namespace vz {

// A caller lost, hung up or taking nothing for the stuck time (kStuckCallerMs, on the wall
// clock), ends the door with kExitCarrierLost.
// How long the notice that the caller's time is up shows before the magazine closes.
inline constexpr int64_t kTimeUpNoticeNs = 4'000'000'000;
// How long before the idle limit the notice that the magazine will close shows: a minute, or
// half the limit where that is shorter.
int64_t IdleNoticeLeadNs(int64_t idle_ns);

struct DoorOptions {
  int in_fd = 0;
  int out_fd = 1;
  LineKind kind = LineKind::kSocket;
  bool telnet = true;  // the line carries telnet (a socket); otherwise bytes as they are
  std::string user;    // the caller's handle, for the notices; may be empty
  // The caller's time on the BBS, in emulated time from the start (which keeps to the wall
  // clock when a caller watches); none for no limit.
  std::optional<int64_t> time_left_ns;
  // How long the caller may press no key, in emulated time, before the magazine closes through
  // its exit page as at time up; none for no limit. A notice shows first (IdleNoticeLeadNs).
  std::optional<int64_t> idle_ns;
  // How long the line may take nothing; tests make it short.
  int64_t stuck_caller_ms = kStuckCallerMs;
};

// Telnet's answers to the caller's options and requests that may wait unsent before the door
// reads no more of the line: a whole negotiation takes a few dozen bytes, and a caller that
// keeps offering and withdrawing options faster than it takes the answers then waits in its
// own buffers (TCP holds it back) instead of in the door's memory.
inline constexpr std::size_t kTelnetAnswerBytes = 4096;

// What ended the greeting's wait for the caller's answers.
enum class GreetingEnd {
  kNotGreeted,
  kAnswered,  // every question answered: no more waiting
  kTimedOut,  // kGreetingNs passed first: what was not answered keeps its default
  kEnded,     // the caller hung up or a signal ended the door
};

// Frames published, drawn, and dropped while the line was still full; bytes both ways.
struct DoorStats : FrameCounts {
  uint64_t bytes_written = 0;  // bytes the line took, telnet's own among them
  uint64_t bytes_read = 0;     // bytes taken from the line
  // The most bytes the door's own queue held for the line at once: one frame at most (the next
  // is drawn only to an empty queue) and telnet's answers, kTelnetAnswerBytes and one read's.
  uint64_t queued_bytes_peak = 0;

  // How Greet's wait ended.
  GreetingEnd greeting = GreetingEnd::kNotGreeted;
  // What closed the magazine for the caller, if the door did: the time left, or the idle limit.
  bool closed_for_time = false;
  bool closed_for_idle = false;
};

class DoorFrontEnd : public FrontEnd {
 public:
  // Takes the line over and watches SIGTERM, SIGHUP, SIGINT, SIGWINCH and SIGPIPE. Throws
  // std::system_error, leaving the signals as they were, when they cannot be watched.
  explicit DoorFrontEnd(DoorOptions options);
  ~DoorFrontEnd() override;
  DoorFrontEnd(const DoorFrontEnd&) = delete;
  DoorFrontEnd& operator=(const DoorFrontEnd&) = delete;

  // Before the magazine starts: the telnet options, then the questions to the caller's
  // terminal, waiting up to kGreetingNs for the answers (stats().greeting says what ended the
  // wait). Gives the exit code when the caller hung up or a signal ended the door meanwhile.
  std::optional<int> Greet();
  // Plain lines for the caller (CR LF between them), on a line greeted or not.
  void Say(std::string_view text);
  // Waits up to kFinishNs for the line to take what waits for it.
  void Flush();

  void OnFrame(Machine& machine, const Frame& frame) override;
  void OnKeyRequest(Machine& machine) override;
  // The adapter is always a VGA: a 50-line page on a shorter screen gets the notice.
  bool CanShow50Lines() const override { return true; }
  void OnBell() override;

  // Draws the last screen whole where it differs, gives the caller's terminal its autowrap,
  // colours and cursor back, and waits up to kFinishNs for the line to take it.
  void Finish(const Frame& last);

  const DoorStats& stats() const { return stats_; }
  const CallerTerminal& caller() const { return caller_; }
  ColourDepth depth() const { return writer_.depth(); }
  GlyphEncoding encoding() const { return writer_.encoding(); }
  bool lost() const { return lost_; }
  // What the caller's terminal says it is (telnet's terminal type), for the log; may be empty.
  std::string terminal_type() const { return telnet_ ? telnet_->terminal_type() : ""; }
  int screen_columns() const { return fit_.columns(); }
  int screen_rows() const { return fit_.rows(); }

  static constexpr int64_t kGreetingNs = 2'000'000'000;
  static constexpr int64_t kFinishNs = 2'000'000'000;

 private:
  // What came from outside since the last look, for a machine or before there is one.
  struct Outside {
    std::optional<int> end_code;  // SIGTERM, SIGHUP, or the caller lost
    bool ctrl_break = false;
  };
  EncodingHint NamesHint() const;
  void ReadSignals(Outside& outside);
  // `readable`: the line may have input (a hang-up too); otherwise only what was read before
  // is looked at (the keys an ESC's timeout lets go, telnet's interrupt and resize).
  void ReadLine(Outside& outside, CallerProbe* probe, bool readable = true);
  void ProbeForHangUp();
  void Apply(Machine& machine, const Outside& outside);
  void Look(Machine& machine);
  void Deliver(Machine& machine);
  void WatchTime(Machine& machine);
  void WatchIdle(Machine& machine);
  void UseScreenSize(int columns, int rows);
  void PlaceScreen();
  // The door's own on the screen: no cursor shapes, the time-up notice.
  void DressScreen(TermScreen& screen) const;
  void Send(std::string_view bytes);
  std::size_t TakeTelnetOutput();
  void Queue(std::string_view bytes);
  bool Drain();
  void WatchTaken();
  void FlushBefore(int64_t deadline_ns);
  void Lose();

  DoorOptions options_;
  DescriptorLine line_;
  std::unique_ptr<TelnetSession> telnet_;
  SignalWatch signals_{{SIGTERM, SIGHUP, SIGINT, SIGWINCH, SIGPIPE}};
  CallerTerminal caller_;
  CellWriter writer_{ColourDepth::kAnsiBbs, GlyphEncoding::kCp437};
  ScreenFit fit_;
  FrameDelivery delivery_{fit_, writer_, false};
  KeyDecoder decoder_;
  LineEndFilter line_ends_;
  std::vector<TerminalKey> keys_;
  std::string input_;  // the caller's data of one look, its line ends as single CRs
  uint64_t input_budget_ = kInputBytesPerFrame;  // what this frame may still read
  std::string pending_;
  std::size_t pending_from_ = 0;
  std::size_t answer_bytes_ = 0;  // telnet's answers queued since pending_ was last empty
  // Whether the kernel says what it still holds for the caller (sockets and terminals): then
  // the stuck time goes by what the caller takes, not by what the kernel accepts from us.
  bool unsent_known_ = false;
  std::size_t owed_bytes_ = 0;  // the kernel's unsent bytes and ours, at the last look
  int64_t now_ns_ = 0;          // emulated time at the last look
  StuckCallerWatch stuck_;      // how long the line has taken nothing of what waits for it
  std::optional<int64_t> time_up_ns_;
  bool close_asked_ = false;
  int64_t last_key_ns_ = 0;   // emulated time of the caller's last key
  bool idle_notice_ = false;  // the notice that the magazine closes for want of a key shows
  bool lost_ = false;
  std::optional<int> end_code_;  // asked of the machine already
  BellLimiter bell_;
  int64_t last_probe_ns_ = 0;  // the last NOP sent to find out a hang-up behind a flood
  DoorStats stats_;
};

}  // namespace vz
