#include "display/effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "display/screen_images.h"
#include "display/tests/display_pc.h"
#include "machine/beam.h"

namespace vz {
namespace {

using testing::DisplayPc;
using testing::RecordedFrame;

std::string Cells(const Machine& pc, int row, int from, int to) {
  std::string s;
  for (int c = from; c <= to; ++c) s += static_cast<char>(pc.CharAt(c, row));
  return s;
}

TEST(Pause, TwoMillisecondsPerCount) {
  struct Case {
    int16_t n;
    int64_t ms;
  } cases[] = {{65, 130}, {1, 2}, {0, 0}, {-1, 0}, {-32768, 0}};
  for (const Case& c : cases) {
    DisplayPc t;
    const int64_t start = t.pc.NowNs();
    t.effects.Pause(c.n);
    EXPECT_EQ(t.pc.NowNs() - start, c.ms * 1'000'000) << "Pause(" << c.n << ")";
  }
}

TEST(WaitKey, WaitsForTheKeyAndReadsOneByte) {
  DisplayPc t;
  t.front.key_at_ns = 50'000'000;
  t.front.key = CharKey('x');
  t.effects.WaitKey();
  EXPECT_GE(t.pc.NowNs(), 50'000'000);
  EXPECT_LT(t.pc.NowNs(), 52'000'000);
  EXPECT_EQ(t.pc.KeysBuffered(), 0u);

  // An arrow: only the 0 is read; the scan code is waiting at once.
  t.front.pending.push_back(ExtendedKey(scan::kUp));
  t.effects.WaitKey();
  const int64_t after = t.pc.NowNs();
  EXPECT_TRUE(t.pc.KeyWaiting());
  EXPECT_EQ(t.pc.NowNs(), after);
  EXPECT_EQ(t.pc.GetKey(), scan::kUp);
}

// ---------------------------------------------------------------- marquee

// Runs the marquee for exactly `steps` steps: its key test comes true on the last one.
void RunMarquee(DisplayPc& t, int steps, uint8_t first, uint8_t last, std::string_view text,
                uint16_t delay_ms = 30) {
  t.front.key_requests = 0;
  t.front.key_at_request = steps;
  t.effects.Marquee(25, first, last, 14, delay_ms, text);
}

TEST(Marquee, TextEntersAtTheLastColumn) {
  struct Case {
    const char* name;
    std::string text;
    int steps;
    uint8_t first, last;
    int check_from;
    std::string shown;  // columns check_from..last
  } cases[] = {
      {"first k characters", "ABCDEFG", 3, 1, 79, 76, " ABC"},
      {"one step", "ABCDEFG", 1, 1, 79, 78, " A"},
      {"repeats without a gap", "ABC", 7, 1, 79, 72, " ABCABCA"},
      {"one character fills the line", "*", 79, 1, 79, 1, std::string(79, '*')},
      {"one character, partly", "*", 5, 1, 79, 74, " *****"},
      {"first = last keeps one cell", "ABCDEF", 4, 40, 40, 39, " D"},
      {"first past last", "ABCDEF", 2, 50, 40, 39, " B"},
      {"empty text brings in blanks", "", 3, 1, 79, 77, "   "},
  };
  for (const Case& c : cases) {
    DisplayPc t;
    RunMarquee(t, c.steps, c.first, c.last, c.text);
    EXPECT_EQ(Cells(t.pc, 25, c.check_from, c.last), c.shown) << c.name;
    EXPECT_EQ(t.pc.AttrAt(c.last, 25), 14) << c.name;
    EXPECT_EQ(t.pc.CharAt(80, 25), ' ') << c.name;
    EXPECT_TRUE(t.pc.KeyWaiting()) << c.name << ": the key is left for the caller";
  }
}

TEST(Marquee, KeepsToTextMemoryAndTo255Characters) {
  {
    DisplayPc t;
    RunMarquee(t, 3, 1, 200, "ABC");  // the last column is 80 at most
    EXPECT_EQ(Cells(t.pc, 25, 77, 80), " ABC");
  }
  for (uint8_t row : {uint8_t{0}, uint8_t{51}, uint8_t{255}}) {
    DisplayPc t;
    RunMarquee(t, 3, 1, 79, "ABC");
    t.pc.GetKey();
    const std::vector<uint8_t> before(t.pc.TextScreen(), t.pc.TextScreen() + kTextScreenBytes);
    t.front.key_requests = 0;
    t.effects.Marquee(row, 1, 79, 14, 30, "XYZ");
    EXPECT_TRUE(std::equal(before.begin(), before.end(), t.pc.TextScreen())) << "row " << int{row};
  }
  {
    // The marquee keeps its own copy of at most 255 characters: the 256th step starts again.
    DisplayPc t;
    const std::string text = std::string(254, '-') + "ab";
    RunMarquee(t, 256, 1, 79, text);
    EXPECT_EQ(Cells(t.pc, 25, 77, 79), "-a-");
  }
}

TEST(Marquee, ShiftsWholeCellsInTextMemory) {
  DisplayPc t;
  uint8_t* row = t.pc.TextScreen() + Frame::Offset(1, 25);
  for (int col = 1; col <= 80; ++col) {
    row[(col - 1) * 2] = static_cast<uint8_t>('!' + col);
    row[(col - 1) * 2 + 1] = static_cast<uint8_t>(col);
  }
  t.pc.MoveCursor(10, 5);
  RunMarquee(t, 1, 1, 79, "Z");
  for (int col = 1; col <= 78; ++col) {
    EXPECT_EQ(t.pc.CharAt(col, 25), '!' + col + 1) << "column " << col;
    EXPECT_EQ(t.pc.AttrAt(col, 25), col + 1) << "column " << col;
  }
  EXPECT_EQ(t.pc.CharAt(79, 25), 'Z');
  EXPECT_EQ(t.pc.AttrAt(79, 25), 14);
  EXPECT_EQ(t.pc.CharAt(80, 25), '!' + 80);
  EXPECT_EQ(t.pc.AttrAt(80, 25), 80);
  EXPECT_EQ(t.pc.CursorColumn(), 10);
  EXPECT_EQ(t.pc.CursorRow(), 5);
}

TEST(Marquee, LightsCycleAcrossCalls) {
  DisplayPc t;
  t.pc.SetKeyboardFlags(0x83);  // insert and both shifts: all replaced by the light
  RunMarquee(t, 2, 1, 79, "AB");
  EXPECT_EQ(t.pc.KeyboardFlags(), 0x20);  // Scroll Lock, then Num Lock
  EXPECT_EQ(t.effects.LightPhase(), 2);
  t.pc.GetKey();
  RunMarquee(t, 1, 1, 79, "AB");
  EXPECT_EQ(t.pc.KeyboardFlags(), 0x40);  // the cycle goes on with Caps Lock
  EXPECT_EQ(t.effects.LightPhase(), 0);
  t.pc.GetKey();
  RunMarquee(t, 4, 1, 79, "AB");
  EXPECT_EQ(t.pc.KeyboardFlags(), 0x10);  // Scroll, Num, Caps, Scroll
  EXPECT_EQ(t.effects.LightPhase(), 1);
}

// A step costs its delay and then the wait for the next vertical retrace to begin; it ends as
// the retrace ends (line 414).
TEST(Marquee, StepTiming) {
  struct Case {
    int start_line;
    uint16_t delay_ms;
    int64_t end_frame;  // the step ends at line 414 of this frame
  } cases[] = {
      {0, 0, 0},   {0, 30, 2},  {0, 13, 0},  {0, 14, 1},
      {411, 0, 0}, {412, 0, 1},  // already in the retrace: the next one
      {413, 0, 1}, {414, 0, 1}, {448, 0, 1}, {200, 7, 1},
  };
  for (const Case& c : cases) {
    DisplayPc t;
    t.GoTo(0, c.start_line);
    RunMarquee(t, 1, 1, 79, "A", c.delay_ms);
    EXPECT_EQ(t.pc.NowNs(), c.end_frame * kFrameNs + 414 * kLineNs)
        << "line " << c.start_line << " delay " << c.delay_ms;
  }
}

TEST(Marquee, ConsecutiveStepsAtThirtyMilliseconds) {
  DisplayPc t;
  RunMarquee(t, 10, 1, 79, "ABC");
  // 30 ms after line 414 is two frames and 46 lines on: each step takes three frames.
  EXPECT_EQ(t.pc.NowNs(), 9 * 3 * kFrameNs + 2 * kFrameNs + 414 * kLineNs);
}

// ---------------------------------------------------------------- raster bars

// The tops the bar takes in successive frames: 1 to 190, back to 0, and down again.
int ExpectedTop(std::size_t bar_frame) {
  const int p = static_cast<int>((bar_frame + 1) % 380);
  return p <= 190 ? p : 380 - p;
}

Rgb6 ExpectedBarColour(int i) {
  return i < 64 ? Rgb6{3, static_cast<uint8_t>(i), static_cast<uint8_t>(i)}
                : Rgb6{1, static_cast<uint8_t>(127 - i), static_cast<uint8_t>(127 - i)};
}

TEST(RasterBars, BarLinesOnEmulatedScanLines) {
  DisplayPc t;
  // The flash-in takes 64 frames; the key comes after more than a whole round trip of the bar.
  t.front.key_at_ns = 470 * kFrameNs;
  t.effects.RasterBars();
  t.pc.DelayMs(20);  // publish the last frame
  const std::vector<RecordedFrame>& frames = t.front.recorded;

  std::size_t flash_frames = 0;
  while (flash_frames < frames.size() && frames[flash_frames].dac_writes.size() != 128) {
    ++flash_frames;
  }
  ASSERT_LT(flash_frames, frames.size());
  std::vector<const RecordedFrame*> flash;
  for (std::size_t f = 0; f < flash_frames; ++f) {
    if (frames[f].dac_writes.size() == 256) flash.push_back(&frames[f]);
  }
  ASSERT_EQ(flash.size(), 64u);
  EXPECT_EQ(flash.front()->dac_writes[3].colour, (Rgb6{50, 50, 50}));
  EXPECT_EQ(flash.back()->dac_writes[3].colour, (Rgb6{0, 42, 42}));

  const std::size_t bar_frames = frames.size() - flash_frames;
  ASSERT_GT(bar_frames, 390u);
  for (std::size_t j = 0; j < bar_frames; ++j) {
    const RecordedFrame& frame = frames[flash_frames + j];
    const int top = ExpectedTop(j);
    const bool last = j + 1 == bar_frames;
    ASSERT_EQ(frame.dac_writes.size(), last ? 129u : 128u) << "bar frame " << j;
    for (int i = 0; i < 128; ++i) {
      const DacWrite& w = frame.dac_writes[i];
      ASSERT_EQ(w.index, 3) << "bar frame " << j;
      // Written in the blanking after line top + i, so it shows from the line after.
      ASSERT_EQ(w.first_line, top + 1 + i) << "bar frame " << j << " write " << i;
      ASSERT_EQ(w.colour, ExpectedBarColour(i)) << "bar frame " << j << " write " << i;
    }
    if (j > 0) {
      EXPECT_EQ(frame.dac_at_start[3], (Rgb6{1, 0, 0})) << "bar frame " << j;
    }
    if (last) {
      EXPECT_EQ(frame.dac_writes[128].colour, (Rgb6{30, 30, 35}));
    }
  }
}

TEST(RasterBars, LeavesWithinOneFrameOfAKey) {
  const int64_t key_times[] = {
      70 * kFrameNs,
      70 * kFrameNs + 100 * kLineNs,
      71 * kFrameNs + 300 * kLineNs,
      72 * kFrameNs + 420 * kLineNs,
      250 * kFrameNs + 7,
  };
  for (int64_t key_ns : key_times) {
    DisplayPc t;
    t.front.key_at_ns = key_ns;
    t.effects.RasterBars();
    EXPECT_GE(t.pc.NowNs(), key_ns);
    EXPECT_LE(t.pc.NowNs(), key_ns + kFrameNs) << "key at " << key_ns;
    EXPECT_EQ(t.pc.GetDacEntry(3), (Rgb6{30, 30, 35}));
    EXPECT_EQ(t.pc.KeysBuffered(), 0u) << "the key is consumed";
    EXPECT_TRUE(t.pc.InterruptsEnabled());
  }
}

TEST(RasterBars, KeyPressedBeforehandEndsAfterOneFrame) {
  DisplayPc t;
  t.pc.TextScreen()[0] = 'Q';
  t.front.pending.push_back(ExtendedKey(scan::kDown));
  t.effects.RasterBars();
  t.pc.DelayMs(20);
  const std::vector<RecordedFrame>& frames = t.front.recorded;
  std::size_t bar_frames = 0;
  for (const RecordedFrame& f : frames) bar_frames += f.dac_writes.size() == 129;
  EXPECT_EQ(bar_frames, 1u);
  EXPECT_EQ(std::memcmp(t.pc.TextScreen(), IntroPicture().cells, IntroPicture().length), 0);
  EXPECT_EQ(t.pc.GetDacEntry(3), (Rgb6{30, 30, 35}));
  // Only the 0 of the arrow is read; its scan code waits for the next read.
  EXPECT_TRUE(t.pc.KeyWaiting());
  EXPECT_EQ(t.pc.GetKey(), scan::kDown);
  // The next fade brings entry 3 back.
  t.palette.FadeIn(0);
  EXPECT_EQ(t.pc.GetDacEntry(3), t.palette.SavedPalette()[3]);
}

}  // namespace
}  // namespace vz
