// The beep as a front end gives it: a program ringing in a loop must not deafen anyone, so
// bells closer together than a quarter of a second are one.
#pragma once

#include <cstdint>

namespace vz {

inline constexpr int64_t kBellGapNs = 250'000'000;

class BellLimiter {
 public:
  // Whether a bell at `now_ns` (the host's clock) rings; one that rings starts a new gap.
  bool Ring(int64_t now_ns) {
    if (rung_ && now_ns - last_ns_ < kBellGapNs) return false;
    rung_ = true;
    last_ns_ = now_ns;
    return true;
  }

 private:
  bool rung_ = false;
  int64_t last_ns_ = 0;
};

}  // namespace vz
