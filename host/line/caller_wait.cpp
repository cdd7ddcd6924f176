/*
 * Measures how long a caller has taken nothing from one stored instant, the first refusal, which
 * Took clears. The steady clock keeps changes to the system time out of the count.
 */
#include "host/line/caller_wait.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace vz {

namespace {
int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

void StuckCallerWatch::Refused() {
  // Later refusals keep the first time; restarting it would put off the stuck time for ever.
  if (refused_since_ns_ < 0) refused_since_ns_ = NowNs();
}

bool StuckCallerWatch::Stuck() const {
  return refused_since_ns_ >= 0 && NowNs() >= StuckAtNs();
}

LineWait StuckCallerWatch::WaitWritable(int fd, int wake_fd) {
  Refused();
  for (;;) {
    const int64_t left_ns = StuckAtNs() - NowNs();
    if (left_ns <= 0) return LineWait::kStuck;
    pollfd p[2] = {{fd, POLLOUT, 0}, {wake_fd, POLLIN, 0}};
    // Whole milliseconds, rounded up, so that the last wait does not spin.
    const int timeout_ms =
        static_cast<int>(std::min<int64_t>((left_ns + 999'999) / 1'000'000, 60'000));
    const int ready = ::poll(p, wake_fd >= 0 ? 2 : 1, timeout_ms);
    if (ready < 0 && errno != EINTR) return LineWait::kHungUp;
    // After a timeout or a signal the time left is worked out afresh from the first refusal, so
    // interruptions do not lengthen the wait.
    if (ready <= 0) continue;
    if (wake_fd >= 0 && (p[1].revents & POLLIN) != 0) return LineWait::kWoken;
    if ((p[1].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) wake_fd = -1;  // no use to wait on
    if ((p[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return LineWait::kHungUp;
    if ((p[0].revents & POLLOUT) != 0) return LineWait::kWritable;
  }
}

}  // namespace vz
