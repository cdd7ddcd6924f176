#include <gtest/gtest.h>

#include <vector>

#include "display/tests/display_pc.h"

namespace vz {
namespace {

using testing::DisplayPc;

TEST(Shimmer, FiveColoursEndingBlackOnGrey) {
  DisplayPc t;
  t.pc.MoveCursor(1, 1);
  const int64_t start = t.pc.NowNs();
  const int64_t busy = t.pc.BusyNs();
  t.effects.Shimmer(30, 12, "Reviews", 65);
  // Each colour holds for 130 one-millisecond waits, after the writing's own time.
  EXPECT_EQ(t.pc.NowNs() - start, 5 * 130 * 1'000'000 + (t.pc.BusyNs() - busy));
  EXPECT_LT(t.pc.BusyNs() - busy, 1'000'000) << "five short writes";
  for (int col = 30; col < 37; ++col) {
    EXPECT_EQ(t.pc.CharAt(col, 12), "Reviews"[col - 30]) << "column " << col;
    EXPECT_EQ(t.pc.AttrAt(col, 12), 0x70) << "column " << col;
  }
  EXPECT_EQ(t.pc.CharAt(29, 12), ' ');
  EXPECT_EQ(t.pc.CharAt(37, 12), ' ');

  // The frames show the ramp: bright white, bright cyan (bold still on), cyan, blue, black.
  std::vector<uint8_t> shown;
  for (const testing::RecordedFrame& f : t.front.recorded) {
    const uint8_t attr = f.cells[Frame::Offset(30, 12) + 1];
    if (shown.empty() || shown.back() != attr) shown.push_back(attr);
  }
  EXPECT_EQ(shown, (std::vector<uint8_t>{0x7F, 0x7B, 0x73, 0x71, 0x70}));
}

TEST(Shimmer, PauseOfZeroWritesAllFiveAtOnce) {
  DisplayPc t;
  const int64_t start = t.pc.NowNs();
  t.effects.Shimmer(1, 10, "X", 0);
  // Only the writing takes time: five colour sequences and five characters.
  EXPECT_EQ(t.pc.NowNs() - start, t.pc.BusyNs());
  EXPECT_LT(t.pc.NowNs() - start, 1'000'000);
  EXPECT_TRUE(t.front.recorded.empty()) << "no frame between the writes";
  EXPECT_EQ(t.pc.AttrAt(1, 10), 0x70);
}

}  // namespace
}  // namespace vz
