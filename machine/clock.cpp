#include "machine/clock.h"

#include <algorithm>
#include <thread>

#include "machine/beam.h"

namespace vz {

namespace {
// How far emulated time may run ahead of the wall before the machine sleeps.
constexpr int64_t kAheadSlackNs = 2'000'000;
// How much emulated time passes between two looks at the wall clock.
constexpr int64_t kPaceStepNs = 250'000;
}  // namespace

int64_t MonotonicNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

Clock::Clock(ClockKind kind) : kind_(kind), wall_start_(std::chrono::steady_clock::now()) {}

void Clock::AdvanceTo(int64_t t_ns) {
  if (t_ns > now_ns_) now_ns_ = t_ns;
}

int64_t Clock::WallNs() const {
  if (kind_ == ClockKind::kVirtual) return 0;
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() -
                                                              wall_start_)
      .count();
}

void Clock::Pace(int64_t wake_at_ns) {
  if (kind_ == ClockKind::kVirtual) return;
  // A busy wait on the status port moves time in steps of a few microseconds; reading the wall
  // clock for each of them would cost more than the wait itself.
  if (now_ns_ - last_paced_ns_ < kPaceStepNs) return;
  last_paced_ns_ = now_ns_;
  const int64_t wall = WallNs();
  if (now_ns_ - wall <= kAheadSlackNs) return;
  // One sleep to the next visible moment rather than a sleep each time the slack runs out.
  std::this_thread::sleep_for(std::chrono::nanoseconds(std::max(wake_at_ns, now_ns_) - wall));
}

int64_t Clock::FramesBehind() const {
  if (kind_ == ClockKind::kVirtual) return 0;
  const int64_t behind = WallNs() - now_ns_;
  return behind > 0 ? behind / kFrameNs : 0;
}

}  // namespace vz
