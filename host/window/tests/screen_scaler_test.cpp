// The window's software scaling: where the picture goes, what each output row shows, and that
// only the rows showing changed lines are written.
#include "host/window/screen_scaler.h"

#include <gtest/gtest.h>

#include <vector>

namespace vz {
namespace {

// Below one whole step the picture shrinks to fit: 720x400 allows 400 * 4 / 3 = 533 across, and
// 533 * 3 / 4 rounds down to 399 rows. Centring rounds down too, (720 - 533) / 2 = 93, and the one
// spare row leaves y at 0.
TEST(ScreenScalerTest, ThePictureIsFourToThreeInWholeStepsWhereItFits) {
  struct Case {
    int w, h;
    ShownRect want;
  } cases[] = {
      {720, 540, {0, 0, 720, 540}},       {1440, 1080, {0, 0, 1440, 1080}},
      {1280, 1024, {280, 242, 720, 540}}, {1920, 1080, {240, 0, 1440, 1080}},
      {600, 600, {0, 75, 600, 450}},      {720, 400, {93, 0, 533, 399}},
  };
  for (const Case& c : cases) {
    const ShownRect r = FitShownScreen(c.w, c.h);
    // ShownRect has no equality operator, so the four numbers are compared as vectors, which also
    // print readably on a failure.
    EXPECT_EQ(std::vector<int>({r.x, r.y, r.w, r.h}),
              std::vector<int>({c.want.x, c.want.y, c.want.w, c.want.h}))
        << c.w << "x" << c.h;
  }
}

// Line y of the picture is the grey y / 2, its first pixel red.
RgbImage Ramp() {
  RgbImage image;
  image.width = kScreenWidth;
  image.height = kScreenHeight;
  image.pixels.resize(kScreenWidth * kScreenHeight * 3);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      uint8_t* p = &image.pixels[(y * kScreenWidth + x) * 3];
      p[0] = static_cast<uint8_t>(x == 0 ? 255 : y / 2);
      p[1] = p[2] = static_cast<uint8_t>(y / 2);
    }
  }
  return image;
}

// An output in memory, filled with a marker value so that pixels the scaler leaves alone can be
// recognised. Its rows lie without gaps, so the pitch is w * 4 bytes.
struct Output {
  Output(int width, int height)
      : w(width), h(height), pixels(static_cast<std::size_t>(width) * height, 0xDEADBEEF) {}
  uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * w + x]; }
  uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(pixels.data()); }
  int w, h;
  std::vector<uint32_t> pixels;
};

TEST(ScreenScalerTest, RowsBlendTheirTwoLinesAndColumnsRepeatInWholeSteps) {
  const RgbImage image = Ramp();
  for (int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    Output out(720 * scale, 540 * scale);
    ScreenScaler scaler;
    scaler.Resize(out.w, out.h, PixelLayout{});
    // No line is marked as changed; it is `whole` that makes the scaler write the full height, in
    // one span.
    std::bitset<kScreenHeight> none;
    const auto& spans = scaler.Scale(image, none, true, false, out.Bytes(), out.w * 4);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].count, out.h);
    int last_grey = -1;
    for (int y = 0; y < out.h; ++y) {
      // Source column 1, the first one past the red: output column 1 at scale 1, column 2 at scale
      // 2. The default layout has blue in the low byte.
      const uint32_t p = out.At(1 * scale, y);
      const int grey = static_cast<int>(p & 0xFF);
      EXPECT_EQ((p >> 8) & 0xFF, p & 0xFF) << "grey at row " << y;
      EXPECT_GE(grey, last_grey) << "rows go down the picture in order, row " << y;
      last_grey = grey;
      EXPECT_EQ(out.At(0, y) >> 16 & 0xFF, 255u) << "the first column stays red, row " << y;
      if (scale == 2) {
        EXPECT_EQ(out.At(2, y), out.At(3, y)) << "whole steps across, row " << y;
      }
    }
    EXPECT_EQ(out.At(5, 0) & 0xFF, 0u);
    EXPECT_EQ(out.At(5, out.h - 1) & 0xFF, 199u);
  }
}

TEST(ScreenScalerTest, OnlyRowsShowingChangedLinesAreWritten) {
  RgbImage image = Ramp();
  Output out(1280, 1024);
  ScreenScaler scaler;
  scaler.Resize(out.w, out.h, PixelLayout{0, 8, 16});
  std::bitset<kScreenHeight> changed;
  // A whole pass first, so that the output holds a complete picture for the partial pass to be
  // compared with.
  scaler.Scale(image, changed, true, false, out.Bytes(), out.w * 4);
  const ShownRect t = scaler.target();
  EXPECT_EQ(out.At(0, 0), 0xDEADBEEFu) << "the letterbox is not the scaler's";
  EXPECT_EQ(out.At(t.x, t.y + 10) & 0xFF, 255u) << "red in the low byte of this layout";
  const std::vector<uint32_t> before = out.pixels;
  for (int x = 0; x < kScreenWidth; ++x) image.pixels[(100 * kScreenWidth + x) * 3 + 1] = 7;
  changed.set(100);
  const std::vector<RowSpan> spans =
      scaler.Scale(image, changed, false, false, out.Bytes(), out.w * 4);
  ASSERT_EQ(spans.size(), 1u);
  // 540 rows share 400 lines, 1.35 rows to a line, and a row can blend two lines, so one changed
  // line reaches a few rows at most.
  EXPECT_GE(spans[0].count, 1);
  EXPECT_LE(spans[0].count, 3);
  for (int y = 0; y < out.h; ++y) {
    const bool written = y >= spans[0].first && y < spans[0].first + spans[0].count;
    bool same = true;
    for (int x = 0; x < out.w; ++x)
      same &= out.At(x, y) == before[static_cast<std::size_t>(y) * out.w + x];
    // This holds both ways: rows outside the span kept their pixels, and rows inside it really
    // changed. Spans count output rows, so the picture's offset t.y is already in them.
    EXPECT_EQ(same, !written) << "row " << y;
  }
  // Inverted, every row is written again.
  EXPECT_EQ(scaler.Scale(image, changed, false, true, out.Bytes(), out.w * 4)[0].count, t.h);
  EXPECT_EQ(out.At(t.x + 5, t.y) & 0xFFFFFF, 0xFFFFFFu);
}

}  // namespace
}  // namespace vz
