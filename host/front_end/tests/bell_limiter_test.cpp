#include "host/front_end/bell_limiter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vz {
namespace {

TEST(BellLimiterTest, RingsAtMostOnceAQuarterSecond) {
  constexpr int64_t kMs = 1'000'000;
  struct Bell {
    int64_t at_ns;
    bool rings;
  };
  // A gap counts from the last bell that rang, not from the last one asked for.
  const std::vector<Bell> bells = {
      {1000 * kMs, true},  {1001 * kMs, false}, {1249 * kMs, false}, {1250 * kMs, true},
      {1400 * kMs, false}, {1499 * kMs, false}, {1500 * kMs, true},  {9000 * kMs, true},
  };
  BellLimiter limiter;
  for (const Bell& bell : bells) {
    EXPECT_EQ(limiter.Ring(bell.at_ns), bell.rings) << bell.at_ns / kMs << " ms";
  }
}

}  // namespace
}  // namespace vz
