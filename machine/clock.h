// Emulated time and how it is paced against the wall clock.
#pragma once

#include <chrono>
#include <cstdint>

namespace vz {

enum class ClockKind {
  kVirtual,  // tests and headless runs: nothing ever sleeps
  kReal,     // a person is watching: emulated time is held to the wall clock
};

// The host's monotonic clock in nanoseconds, from an arbitrary origin: for the front ends' own
// timing (key pauses, recordings, blinking after the end), never for emulated time.
int64_t MonotonicNs();

// Keeps emulated time `t` and, for a real clock, paces it: once t runs ahead of the wall clock it
// sleeps, in one piece, until the next moment the host can see a change (the next retrace), and
// it lets t skip whole frames when the host fell behind.
class Clock {
 public:
  explicit Clock(ClockKind kind);

  ClockKind kind() const { return kind_; }
  int64_t now_ns() const { return now_ns_; }
  // Moves emulated time forward (never backward).
  void AdvanceTo(int64_t t_ns);
  // With a real clock: when emulated time is more than the slack ahead of the wall, sleeps until
  // the wall reaches `wake_at_ns` (emulated, at or after now): the next retrace, where the host
  // is shown what the program did. A program that waits on the status port or for a key thus
  // wakes once a frame; afterwards emulated time runs behind the wall up to that moment and
  // catches up at once, so that a key typed during the sleep is still seen before the retrace.
  void Pace(int64_t wake_at_ns);
  // With a real clock: how many whole frames emulated time lags behind the wall clock.
  int64_t FramesBehind() const;
  // Nanoseconds of wall time since the clock started (0 for a virtual clock).
  int64_t WallNs() const;

 private:
  ClockKind kind_ = ClockKind::kVirtual;
  int64_t now_ns_ = 0;
  int64_t last_paced_ns_ = 0;
  std::chrono::steady_clock::time_point wall_start_{};
};

}  // namespace vz
