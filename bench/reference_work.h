// Fixed pieces of work timed beside a benchmark's own figures: on a shared machine whose speed
// changes from run to run, a figure divided by one holds stiller than the figure alone.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

namespace vz::bench {

// Microseconds a fixed busy loop (a million steps of a xorshift) takes on one core: the median
// of 31 runs.
inline double ReferenceWorkUs() {
  std::vector<double> us;
  uint64_t state = 1995;
  for (int run = 0; run < 31; ++run) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 1'000'000; ++i) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
    }
    us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                     .count());
  }
  // The loop's result is used, so that it is not optimised away.
  if (state == 0) us.push_back(0);
  std::nth_element(us.begin(), us.begin() + static_cast<std::ptrdiff_t>(us.size() / 2), us.end());
  return us[us.size() / 2];
}

// A process that does nothing but wake once a frame (70 times a second), as a program waiting
// for the retrace at best does: started beside a measured program and read over the same
// seconds (its CPU from /proc, process_run_time.h), it shows what the machine charges for the
// wake-ups alone. Stopped when it goes out of scope.
class FrameSleeper {
 public:
  FrameSleeper() : pid_(::fork()) {
    if (pid_ == 0) {
      const timespec frame{0, 14'268'000};
      for (;;) ::nanosleep(&frame, nullptr);
    }
  }
  ~FrameSleeper() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  FrameSleeper(const FrameSleeper&) = delete;
  FrameSleeper& operator=(const FrameSleeper&) = delete;

  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

// The share of one core that each of several frame sleepers used between two readings, as the
// median of them: one sleeper's few milliseconds over ten seconds wander by a third from run to
// run, the median of ten holds.
template <std::size_t N>
class FrameSleepers {
 public:
  // Takes the first reading.
  template <typename RunNs>
  void Start(RunNs run_ns) {
    for (std::size_t i = 0; i < N; ++i) before_[i] = run_ns(sleepers_[i].pid());
    start_ = std::chrono::steady_clock::now();
  }
  // Per cent of one core, the median over the sleepers since Start.
  template <typename RunNs>
  double PercentOfCore(RunNs run_ns) const {
    const double wall_ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start_).count();
    std::vector<double> percent;
    for (std::size_t i = 0; i < N; ++i) {
      percent.push_back(100.0 * static_cast<double>(run_ns(sleepers_[i].pid()) - before_[i]) /
                        wall_ns);
    }
    std::nth_element(percent.begin(), percent.begin() + static_cast<std::ptrdiff_t>(N / 2),
                     percent.end());
    return percent[N / 2];
  }
  pid_t pid(std::size_t i) const { return sleepers_[i].pid(); }

 private:
  std::array<FrameSleeper, N> sleepers_;
  std::array<int64_t, N> before_{};
  std::chrono::steady_clock::time_point start_{};
};

// `measured` against `reference`, or 0 where the reference took nothing measurable.
inline double RatioTo(double measured, double reference) {
  return reference > 0 ? measured / reference : 0.0;
}

}  // namespace vz::bench
