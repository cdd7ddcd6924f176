#include "display/palette.h"

#include <gtest/gtest.h>

#include "display/tests/display_pc.h"
#include "machine/beam.h"

namespace vz {
namespace {

using testing::DisplayPc;
using testing::RecordedFrame;

TEST(PaletteArithmetic, Scaling) {
  struct Case {
    int level;
    uint8_t saved;
    uint8_t written;
  } cases[] = {
      {31, 42, 20},  // 1302 / 63 = 20.67
      {63, 42, 42}, {63, 63, 63}, {0, 63, 0}, {62, 63, 62}, {1, 63, 1}, {1, 62, 0}, {32, 21, 10},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScaledComponent(c.level, c.saved), c.written)
        << "level " << c.level << " saved " << int{c.saved};
  }
}

TEST(PaletteArithmetic, BlendingTruncatesTowardZero) {
  struct Case {
    uint8_t target, saved;
    int level;
    uint8_t written;
  } cases[] = {
      {50, 63, 62, 51},  // -806 / 63 = -12.79, truncated to -12 (not rounded down to -13)
      {50, 0, 62, 49},   // 3100 / 63 = 49.2
      {50, 42, 62, 49},  // 42 + 7
      {50, 63, 1, 63},   // -13 / 63 = -0.2, truncated to 0
      {50, 42, 63, 50}, {50, 63, 63, 50},  {50, 42, 0, 42},
      {0, 63, 32, 31},  {255, 0, 63, 255},  // the low 8 bits of the sum (the DAC keeps 6 of them)
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BlendedComponent(c.target, c.saved, c.level), c.written)
        << "target " << int{c.target} << " saved " << int{c.saved} << " level " << c.level;
  }
}

// The palette runs of a stretch of frames: each must be all 256 entries in order from entry 0,
// written while line 0 begins, one run per frame at most.
struct PaletteRun {
  std::size_t frame = 0;  // index into the recorded frames
  Dac colours{};
};

std::vector<PaletteRun> PaletteRuns(const std::vector<RecordedFrame>& frames, std::size_t from) {
  std::vector<PaletteRun> runs;
  for (std::size_t f = from; f < frames.size(); ++f) {
    const std::vector<DacWrite>& w = frames[f].dac_writes;
    if (w.empty()) continue;
    EXPECT_EQ(w.size(), 256u) << "frame " << f;
    PaletteRun run{f, {}};
    for (std::size_t i = 0; i < w.size() && i < 256; ++i) {
      EXPECT_EQ(w[i].index, i) << "frame " << f;
      EXPECT_EQ(w[i].first_line, 0) << "frame " << f;
      run.colours[i] = w[i].colour;
    }
    runs.push_back(run);
  }
  return runs;
}

enum class Fade { kOut, kIn, kFlash };

void RunFade(DisplayPc& t, Fade fade, uint16_t delay_ms) {
  switch (fade) {
    case Fade::kOut:
      t.palette.FadeOut(delay_ms);
      break;
    case Fade::kIn:
      t.palette.FadeIn(delay_ms);
      break;
    case Fade::kFlash:
      t.palette.FlashIn(50, 50, 50, delay_ms);
      break;
  }
}

// Runs a fade and lets the frame of its last step be published.
std::vector<PaletteRun> RecordFade(DisplayPc& t, Fade fade, uint16_t delay_ms, int64_t* end_ns) {
  const std::size_t from = t.front.recorded.size();
  RunFade(t, fade, delay_ms);
  if (end_ns) *end_ns = t.pc.NowNs();
  t.pc.DelayMs(40);
  return PaletteRuns(t.front.recorded, from);
}

TEST(Palette, FlashInStepsOnCyan) {
  DisplayPc t;
  ASSERT_EQ(t.palette.SavedPalette()[3], (Rgb6{0, 42, 42}));
  const std::vector<PaletteRun> runs = RecordFade(t, Fade::kFlash, 0, nullptr);
  ASSERT_EQ(runs.size(), 64u);
  struct Case {
    std::size_t step;
    uint8_t entry;
    Rgb6 colour;
  } cases[] = {
      {0, 3, {50, 50, 50}},  {1, 3, {49, 49, 49}}, {32, 3, {24, 45, 45}},  {63, 3, {0, 42, 42}},
      {1, 63, {51, 51, 51}}, {0, 0, {50, 50, 50}}, {63, 63, {63, 63, 63}}, {1, 255, {49, 49, 49}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(runs[c.step].colours[c.entry], c.colour)
        << "step " << c.step << " entry " << int{c.entry};
  }
  EXPECT_EQ(t.pc.dac(), t.palette.SavedPalette());
}

TEST(Palette, FadesRunFromTheSavedPalette) {
  DisplayPc t;
  const Dac saved = t.palette.SavedPalette();
  Dac black{};
  std::vector<PaletteRun> runs = RecordFade(t, Fade::kOut, 0, nullptr);
  ASSERT_EQ(runs.size(), 64u);
  EXPECT_EQ(runs[0].colours, saved);
  EXPECT_EQ(runs[1].colours[63], (Rgb6{62, 62, 62}));
  EXPECT_EQ(runs[32].colours[3], (Rgb6{0, 20, 20}));  // level 31
  EXPECT_EQ(runs[63].colours, black);

  // Fading out again from black first shows the saved palette for one whole frame.
  runs = RecordFade(t, Fade::kOut, 0, nullptr);
  ASSERT_EQ(runs.size(), 64u);
  const std::vector<RecordedFrame>& frames = t.front.recorded;
  EXPECT_EQ(frames[runs[0].frame].dac_at_start, black);
  EXPECT_EQ(runs[0].colours, saved);
  EXPECT_EQ(frames[runs[1].frame].dac_at_start, saved);
  EXPECT_EQ(runs[1].colours[63], (Rgb6{62, 62, 62}));

  runs = RecordFade(t, Fade::kIn, 0, nullptr);
  ASSERT_EQ(runs.size(), 64u);
  EXPECT_EQ(runs[0].colours, black);
  EXPECT_EQ(runs[63].colours, saved);
  EXPECT_EQ(t.pc.dac(), saved);
}

TEST(Palette, NextFadeRestoresEntry3) {
  for (Fade fade : {Fade::kIn, Fade::kFlash}) {
    DisplayPc t;
    const Rgb6 saved = t.palette.SavedPalette()[3];
    t.pc.SetDacEntry(3, 30, 30, 35);
    EXPECT_EQ(t.palette.SavedPalette()[3], saved);
    RunFade(t, fade, 0);
    EXPECT_EQ(t.pc.GetDacEntry(3), saved);
  }
  DisplayPc t;
  t.pc.SetDacEntry(3, 30, 30, 35);
  t.pc.DelayMs(20);
  const std::vector<PaletteRun> runs = RecordFade(t, Fade::kOut, 0, nullptr);
  ASSERT_FALSE(runs.empty());
  EXPECT_EQ(runs[0].colours[3], (Rgb6{0, 42, 42}));
}

// Each step waits for the end of a vertical retrace, so a delay shorter than what is left of
// the frame after line 0 costs no time of its own; longer ones make a step take more frames.
TEST(Palette, FadeTiming) {
  struct Case {
    uint16_t delay_ms;
    int64_t frames_per_step;
  } cases[] = {{0, 1}, {2, 1}, {5, 1}, {10, 1}, {13, 1}, {14, 2}, {20, 2}, {30, 3}};
  for (Fade fade : {Fade::kOut, Fade::kIn, Fade::kFlash}) {
    for (const Case& c : cases) {
      DisplayPc t;
      int64_t end_ns = 0;
      t.GoTo(3, 0);
      const int64_t start_ns = t.pc.NowNs();
      const std::vector<PaletteRun> runs = RecordFade(t, fade, c.delay_ms, &end_ns);
      ASSERT_EQ(runs.size(), 64u) << "delay " << c.delay_ms;
      for (std::size_t i = 0; i < runs.size(); ++i) {
        const int64_t write_frame = (t.front.recorded[runs[i].frame].time_ns / kFrameNs);
        EXPECT_EQ(write_frame, 4 + static_cast<int64_t>(i) * c.frames_per_step)
            << "delay " << c.delay_ms << " step " << i;
      }
      // From the top of the frame before the first step: one frame to the first step, the
      // steps, and the last step's delay.
      EXPECT_EQ(end_ns - start_ns,
                kFrameNs + 63 * c.frames_per_step * kFrameNs + c.delay_ms * 1'000'000)
          << "delay " << c.delay_ms;
    }
  }
}

TEST(Palette, FadeLevelFollowsTheSteps) {
  DisplayPc t;
  t.palette.FadeOut(0);
  EXPECT_EQ(t.palette.FadeLevel(), 0);
  t.palette.FadeIn(0);
  EXPECT_EQ(t.palette.FadeLevel(), 63);
}

}  // namespace
}  // namespace vz
