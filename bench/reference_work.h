// A fixed piece of work timed beside a benchmark's own figures: on a shared machine whose speed
// changes from run to run, a figure divided by it holds stiller than the figure alone.
#pragma once

#include <algorithm>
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

}  // namespace vz::bench
