#include "machine/beam.h"

#include <gtest/gtest.h>

namespace vz {
namespace {

TEST(Beam, FrameTiming) {
  EXPECT_EQ(kLineNs, 31777);
  EXPECT_EQ(kLinesPerFrame, 449);
  EXPECT_NEAR(1e9 / static_cast<double>(kFrameNs), 70.087, 0.001);
}

// Walks one frame edge by edge, as a program reading port 3DAh in a loop would.
TEST(Beam, StatusOverOneFrame) {
  int retrace_lines[kLinesPerFrame] = {};
  int blank_changes_in_visible = 0;
  int64_t t = 0;
  int reads = 0;
  while (t < kFrameNs) {
    const uint8_t s = StatusAt(t);
    const BeamPosition p = BeamAt(t);
    const int64_t next = NextStatusChange(t);
    if (s & kStatusRetrace) {
      for (int64_t u = t; u < next; u += kLineNs) retrace_lines[BeamAt(u).line] = 1;
    }
    if (p.line < kVisibleLines) {
      const bool blank = (s & kStatusBlank) != 0;
      EXPECT_EQ(blank, p.in_line_ns >= kDisplayEndNs) << "line " << p.line;
      if (blank) ++blank_changes_in_visible;
    } else {
      EXPECT_TRUE(s & kStatusBlank) << "line " << p.line;
    }
    ASSERT_GT(next, t);
    EXPECT_NE(StatusAt(next), s) << "no change at the reported edge, line " << BeamAt(next).line;
    t = next;
    ++reads;
  }
  for (int line = 0; line < kLinesPerFrame; ++line) {
    EXPECT_EQ(retrace_lines[line], line == 412 || line == 413) << "line " << line;
  }
  EXPECT_EQ(blank_changes_in_visible, 400);  // one horizontal blanking per visible line
  // Two reads per visible line (shown part, blanking), then the retrace and what follows it.
  EXPECT_EQ(reads, 2 * 400 + 2);
}

TEST(Beam, EdgesLandOnLineBoundaries) {
  EXPECT_EQ(NextStatusChange(0), kDisplayEndNs);
  EXPECT_EQ(NextStatusChange(kDisplayEndNs), kLineNs);
  EXPECT_EQ(NextStatusChange(399 * kLineNs + kDisplayEndNs), 412 * kLineNs);
  EXPECT_EQ(NextStatusChange(412 * kLineNs), 414 * kLineNs);
  EXPECT_EQ(NextStatusChange(414 * kLineNs), kFrameNs);
}

}  // namespace
}  // namespace vz
