/*
 * Feeds whole frames through a real ScreenFit and CellWriter and checks both the result Deliver
 * gives and the bytes it leaves. Each test builds its own Output, whose first frame is always
 * drawn because nothing came before it. Later steps change the screen size or the writer between
 * frames to reach one check in Deliver at a time.
 */
#include "host/front_end/frame_delivery.h"

#include <gtest/gtest.h>

#include <string>

namespace vz {
namespace {

// Cells are pairs of character and attribute, hence the step of 2: the fill goes to the even bytes
// and 0x07, light grey on black, to the odd ones.
Frame TextFrame(char fill) {
  Frame f;
  f.dac_at_start = DefaultVgaDac();
  for (std::size_t i = 0; i < f.cells.size(); i += 2) {
    f.cells[i] = static_cast<uint8_t>(fill);
    f.cells[i + 1] = 0x07;
  }
  return f;
}

// The delivery holds references to fit and writer, so both are declared, and thus built, before
// it.
struct Output {
  ScreenFit fit{"the screen", "or make it larger"};
  CellWriter writer{ColourDepth::kAnsiBbs, GlyphEncoding::kCp437};
  FrameDelivery delivery{fit, writer, false};
  FrameCounts counts;
  Output() { fit.SetScreenSize(80, 25); }
  Delivered Deliver(const Frame& frame, bool busy = false) {
    return delivery.Deliver(frame, busy, counts, nullptr);
  }
};

TEST(FrameDeliveryTest, ABusyOutputDropsTheFrameAndTheNextBringsTheLatest) {
  Output out;
  EXPECT_EQ(out.Deliver(TextFrame('a')), Delivered::kFrame);
  EXPECT_EQ(out.Deliver(TextFrame('b'), true), Delivered::kNothing);
  EXPECT_TRUE(out.delivery.bytes().empty());
  EXPECT_EQ(out.Deliver(TextFrame('c')), Delivered::kFrame);
  EXPECT_NE(out.delivery.bytes().find("ccc"), std::string_view::npos);
  EXPECT_EQ(out.counts.frames_skipped, 1u);
  EXPECT_EQ(out.counts.frames_drawn, 2u);
}

TEST(FrameDeliveryTest, AFrameAlikeIsNothingUntilARedrawIsAsked) {
  Output out;
  out.Deliver(TextFrame('a'));
  EXPECT_EQ(out.Deliver(TextFrame('a')), Delivered::kNothing);
  out.delivery.RedrawNext();
  // RedrawNext only gets the frame past the likeness check. The writer would still find no
  // difference and give no bytes, which Draw reports as kNothing, so it has to forget the screen
  // too.
  out.writer.Invalidate();
  EXPECT_EQ(out.Deliver(TextFrame('a')), Delivered::kFrame);
}

// A raster bar that stops where a frame left it a step behind is drawn once more, exact.
TEST(FrameDeliveryTest, ABarLeftAStepBehindIsDrawnAgainWhenItStops) {
  Output out;
  out.writer = CellWriter(ColourDepth::kTrueColour);
  auto bar = [](uint8_t level) {
    Frame f = TextFrame(' ');
    for (std::size_t i = 1; i < f.cells.size(); i += 2) f.cells[i] = 0x30;  // on colour 3
    for (int line : {0, 100, 200}) {
      f.dac_writes.push_back(DacWrite{static_cast<uint16_t>(line), 3, Rgb6{0, level, level}});
    }
    return f;
  };
  EXPECT_EQ(out.Deliver(bar(30)), Delivered::kFrame);
  // This frame does reach Draw and becomes the last one drawn, but the writer gives no bytes and
  // stays behind. That alone lets the identical frame after it through.
  EXPECT_EQ(out.Deliver(bar(31)), Delivered::kNothing);  // a step the eye does not tell
  EXPECT_EQ(out.Deliver(bar(31)), Delivered::kFrame);
  // Level 31 of 63 is about 125 of 255, where level 30 would be about 121, so this is the exact
  // colour.
  EXPECT_NE(out.delivery.bytes().find("48;2;0;125;125m"), std::string_view::npos);
  EXPECT_EQ(out.Deliver(bar(31)), Delivered::kNothing);
}

TEST(FrameDeliveryTest, TheNoticeGoesOnceWhileTheScreenIsTooSmallThenThePageWhole) {
  Output out;
  out.Deliver(TextFrame('a'));
  out.fit.SetScreenSize(70, 20);
  // The same frame as the last one drawn still brings the notice, since the size is checked before
  // the likeness.
  EXPECT_EQ(out.Deliver(TextFrame('a')), Delivered::kNotice);
  EXPECT_EQ(std::string(out.delivery.bytes()), out.fit.Notice(false));
  EXPECT_EQ(out.Deliver(TextFrame('b')), Delivered::kNothing);
  out.fit.SetScreenSize(80, 25);
  out.delivery.RedrawNext();
  EXPECT_EQ(out.Deliver(TextFrame('b')), Delivered::kFrame);
  // Drawn over the notice: the whole page again, not the difference from the last frame.
  EXPECT_NE(out.delivery.bytes().find(std::string(80, 'b')), std::string_view::npos);
}

TEST(FrameDeliveryTest, ATallPageIsCutToTheScreenAndDressedLast) {
  Output out;
  out.fit.SetScreenSize(80, 30);
  Frame tall = TextFrame('t');
  tall.rows = 50;
  tall.cursor_row = 40;
  out.fit.SetPageRows(50);
  ASSERT_TRUE(out.fit.TakeKey(CharKey(' ')));  // shown cut, as the reader chose
  // Both start at values the checks below refuse, so a dress that is never called fails the test.
  int rows_seen = 0;
  bool cursor_seen = true;
  EXPECT_EQ(out.delivery.Deliver(tall, false, out.counts,
                                 [&](TermScreen& s) {
                                   rows_seen = s.rows;
                                   cursor_seen = s.cursor_visible;
                                 }),
            Delivered::kFrame);
  EXPECT_EQ(rows_seen, 30);
  EXPECT_FALSE(cursor_seen) << "the cursor is below the rows shown";
}

}  // namespace
}  // namespace vz
