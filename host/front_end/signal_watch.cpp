/*
 * Blocks the signals first, then reads them from a signalfd one at a time; the destructor empties
 * it before the old mask returns.
 */
#include "host/front_end/signal_watch.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>

namespace vz {

std::optional<ExitStatus> EndingStatus(int signal) {
  switch (signal) {
    case SIGTERM:
      return kExitTerminated;
    case SIGHUP:
      return kExitHangUp;
    default:
      return std::nullopt;
  }
}

SignalWatch::SignalWatch(std::initializer_list<int> signals, Opener open) {
  sigset_t watched;
  sigemptyset(&watched);
  for (int s : signals) sigaddset(&watched, s);
  ::sigprocmask(SIG_BLOCK, &watched, &saved_mask_);
  fd_ = open(-1, &watched, SFD_NONBLOCK | SFD_CLOEXEC);
  if (fd_ >= 0) return;
  // Kept at once, since restoring the mask may change errno.
  const int error = errno;
  ::sigprocmask(SIG_SETMASK, &saved_mask_, nullptr);
  throw std::system_error(error, std::system_category(), "cannot watch for signals");
}

SignalWatch::~SignalWatch() {
  std::array<signalfd_siginfo, 8> infos{};
  // The descriptor does not block, so the read fails and ends the loop once nothing waits.
  while (::read(fd_, infos.data(), sizeof infos) > 0) {
  }
  ::close(fd_);
  ::sigprocmask(SIG_SETMASK, &saved_mask_, nullptr);
}

int SignalWatch::Next() {
  signalfd_siginfo info{};
  // With nothing waiting the read fails, and 0 is no signal's number.
  if (::read(fd_, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) return 0;
  return static_cast<int>(info.ssi_signo);
}

}  // namespace vz
