// The signals a front end turns into the program's own ways of ending, read from a descriptor
// instead of handled where they land: blocked while the front end runs, given back after.
#pragma once

#include <signal.h>
#include <sys/signalfd.h>

#include <initializer_list>
#include <optional>

#include "machine/exit_status.h"

namespace vz {

// The status a signal from outside ends the run with: SIGTERM and SIGHUP as a shell reports a
// process killed by them. Nothing for any other signal (SIGINT is Ctrl-Break, not an end).
std::optional<ExitStatus> EndingStatus(int signal);

class SignalWatch {
 public:
  // Opens the descriptor; tests give one that fails.
  using Opener = int (*)(int fd, const sigset_t* mask, int flags);

  // Blocks `signals` (every thread started later inherits that) and opens the descriptor they
  // are read from. Throws std::system_error, the signals as they were, when it cannot be opened:
  // blocked and never read, Ctrl-C, SIGTERM and SIGHUP would be lost.
  explicit SignalWatch(std::initializer_list<int> signals, Opener open = ::signalfd);
  // Signals that came in while the front end was ending are dropped, not delivered once the
  // mask is put back.
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // Readable when a signal waits to be taken.
  int fd() const { return fd_; }
  // The next signal that came, or 0 when none waits.
  int Next();

 private:
  sigset_t saved_mask_{};
  int fd_ = -1;
};

}  // namespace vz
