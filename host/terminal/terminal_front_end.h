// The terminal front end: the magazine in the terminal it was started from (also over SSH).
// Raw mode and the alternate screen while it runs; keys decoded from the terminal's bytes;
// frames drawn by difference, skipped when the terminal is slow; signals turned into the
// program's own ways of ending; the terminal put back as it was on every way out.
#pragma once

#include <signal.h>
#include <sys/signalfd.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/front_end/bell_limiter.h"
#include "host/front_end/frame_delivery.h"
#include "host/front_end/input_budget.h"
#include "host/front_end/signal_watch.h"
#include "host/terminal/cell_writer.h"
#include "host/terminal/key_decoder.h"
#include "host/terminal/screen_fit.h"
#include "host/terminal/terminal_caps.h"
#include "machine/beam.h"
#include "machine/front_end.h"

struct termios;

namespace vz {

class CastRecorder;

// Waits, at most `timeout_ns`, until `fd` can be written, and returns the nanoseconds waited.
int64_t WaitForRoom(int fd, int64_t timeout_ns);

// How long a frame may wait, on a person's clock, for the terminal to take the rest of it:
// most of a frame's time, leaving the machine the rest to make the next one.
inline constexpr int64_t kFrameWaitNs = kFrameNs * 3 / 4;

struct TerminalOptions {
  int in_fd = 0;
  int out_fd = 1;
  ColourChoice colours = ColourChoice::kAuto;
  // Everything sent to the terminal is also recorded here, on the wall clock; null for none.
  // The recorder must be created and outlive the front end.
  CastRecorder* cast = nullptr;
  // Opens the descriptor the signals are read from; tests put one here that fails.
  SignalWatch::Opener open_signal_fd = ::signalfd;
  // What the terminal can do (ReadTerminalCaps); by default an xterm-like terminal.
  TerminalCaps caps = {};
  // Waits until the output can take more of a frame, or `timeout_ns` has passed, and says how
  // long it waited: on the host's clock by default (WaitForRoom); a test plays the terminal
  // here, on a clock of its own.
  std::function<int64_t(int fd, int64_t timeout_ns)> wait_for_room = WaitForRoom;
};

// Frames published, drawn, and dropped while the terminal was still busy; bytes both ways.
struct TerminalStats : FrameCounts {
  uint64_t bytes_written = 0;
  uint64_t bytes_read = 0;  // typed bytes taken in
};

class TerminalFrontEnd : public FrontEnd {
 public:
  // Takes over the terminal: raw mode, the alternate screen, the signals. The terminal must be
  // taken over before any other thread starts, so that every thread keeps the signals blocked.
  // Throws std::system_error, leaving the terminal and the signals as they were, when the
  // signals cannot be watched (no file descriptor left).
  explicit TerminalFrontEnd(TerminalOptions options);
  ~TerminalFrontEnd() override;
  TerminalFrontEnd(const TerminalFrontEnd&) = delete;
  TerminalFrontEnd& operator=(const TerminalFrontEnd&) = delete;

  void OnFrame(Machine& machine, const Frame& frame) override;
  void OnKeyRequest(Machine& machine) override;
  // The adapter is always a VGA: a 50-line page in a shorter terminal gets the notice that says
  // so, never a page cut without a word.
  bool CanShow50Lines() const override { return true; }
  // The terminal's own bell, a few times a second at most however often the program beeps.
  void OnBell() override;
  // The signals' descriptor: readable when a signal waits to be handled.
  int WakeDescriptor() const override { return signals_.fd(); }

  // Gives the terminal back and prints the last screen onto the normal screen in the colours of
  // `dac`, as DOS left it (NormalScreenText; after a Ctrl-Break `last` is the screen before it and
  // the ^C follows on its own line; after a fade, the caller gives it lit). Safe to call once; the
  // destructor gives the terminal back without printing if this was never called.
  void Finish(const Frame& last, const Dac& dac, bool ctrl_break = false);

  ColourDepth depth() const { return writer_.depth(); }
  const TerminalStats& stats() const { return stats_; }
  int columns() const { return columns_; }
  int rows() const { return rows_; }

 private:
  // The steps of taking the terminal over, in order (the signals first, as members go).
  void OpenOutput();
  void SaveModes();
  void PrepareCrashRestore();
  void StartCast();
  void EnterScreen();
  // `print` goes onto the normal screen once it is back, before the terminal's modes are.
  void LeaveScreen(std::string_view print = {});
  void AskForSize();
  void GiveSizeBack();
  void ReadSize();
  void ServiceSignals(Machine& machine);
  void ReadInput(Machine& machine);
  void Deliver(Machine& machine);
  void Suspend();
  bool Drain();
  void Send(std::string_view bytes);
  void FlushBlocking(int timeout_ms);
  void DrainWithin(int64_t timeout_ns);
  void FollowLights(uint8_t keyboard_flags);

  TerminalOptions options_;
  SignalWatch signals_;
  int write_fd_ = -1;  // our own non-blocking description of the output terminal
  bool own_write_fd_ = false;
  int saved_out_flags_ = -1;        // file flags to put back when we had to change the shared ones
  std::unique_ptr<termios> saved_;  // the terminal's modes before we came; null if unknown
  std::vector<int> handled_ending_signals_;  // given the handler that restores the terminal
  bool in_screen_ = false;
  bool finished_ = false;
  bool output_dead_ = false;  // the terminal hung up
  bool lights_ = false;       // on a virtual console where we may set the keyboard lights
  int lights_shown_ = -1;
  uint64_t input_budget_ = kInputBytesPerFrame;  // typed bytes still to take in this frame
  int columns_ = 80;
  int rows_ = 25;
  // A terminal that opened smaller than 80x25 was asked for that size; it gets its own back.
  bool asked_for_size_ = false;
  int asked_columns_ = 0;
  int asked_rows_ = 0;
  int first_columns_ = 0;
  int first_rows_ = 0;
  ScreenFit fit_;  // the page against the terminal: the notice, the page shown cut
  CellWriter writer_;
  FrameDelivery delivery_{fit_, writer_, true};
  KeyDecoder decoder_;
  std::vector<TerminalKey> keys_;
  std::string pending_;
  std::size_t pending_from_ = 0;
  TerminalStats stats_;
  int64_t cast_start_ns_ = 0;
  BellLimiter bell_;
};

// Whether a file descriptor is a terminal.
bool IsTerminal(int fd);

}  // namespace vz
