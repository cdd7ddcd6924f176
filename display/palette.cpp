/*
 * Drives the fades by rewriting the whole DAC from one saved palette at each step, whatever
 * colours are showing. RunSteps puts the level in fade_level_, and the step it calls reads it back
 * after waiting for the retrace and feeding the player. The fades also note which screen was last
 * seen lit, for LastScreenShown to use.
 */
#include "display/palette.h"

#include "machine/beam.h"
#include "machine/machine.h"
#include "services/music_kit.h"

namespace vz {

namespace {
constexpr int kSteps = 64;
}  // namespace

template <typename Step>
void Palette::RunSteps(Direction direction, Step step) {
  for (int i = 0; i < kSteps; ++i) {
    // Down runs 63 to 0 and up 0 to 63, so both end levels are written.
    fade_level_ = static_cast<uint16_t>(direction == kDown ? kSteps - 1 - i : i);
    step();
  }
}

Palette::Palette(Machine& pc, MusicKit& player) : pc_(pc), player_(player) {
  SavePalette();
}

void Palette::SavePalette() {
  for (int i = 0; i < 256; ++i) saved_[i] = pc_.GetDacEntry(static_cast<uint8_t>(i));
}

void Palette::WaitRetraceEnd() {
  // A call made during a retrace passes this loop at once and returns when that same retrace ends.
  while ((pc_.ReadInputStatus() & kStatusRetrace) == 0) {
  }
  while ((pc_.ReadInputStatus() & kStatusRetrace) != 0) {
  }
}

void Palette::ScalePalette(uint8_t level) {
  for (int i = 0; i < 256; ++i) {
    const Rgb6 e = saved_[i];
    pc_.SetDacEntry(static_cast<uint8_t>(i), ScaledComponent(level, e.r),
                    ScaledComponent(level, e.g), ScaledComponent(level, e.b));
  }
}

void Palette::BlendPalette(uint8_t red, uint8_t green, uint8_t blue, uint16_t level) {
  for (int i = 0; i < 256; ++i) {
    const Rgb6 e = saved_[i];
    pc_.SetDacEntry(static_cast<uint8_t>(i), BlendedComponent(red, e.r, level),
                    BlendedComponent(green, e.g, level), BlendedComponent(blue, e.b, level));
  }
}

void Palette::Scale(Direction direction, uint16_t delay_ms) {
  RunSteps(direction, [&] {
    WaitRetraceEnd();
    player_.PlayerPoll();
    ScalePalette(static_cast<uint8_t>(fade_level_));
    pc_.DelayMs(delay_ms);
  });
}

void Palette::FadeOut(uint16_t delay_ms) {
  // Taken before the first step dims anything, and kept after the fade until FadeIn or FlashIn
  // resets it.
  faded_out_from_ = pc_.SnapshotFrame();
  fading_in_ = false;
  Scale(kDown, delay_ms);
}

void Palette::FadeIn(uint16_t delay_ms) {
  faded_out_from_.reset();
  fading_in_ = true;
  Scale(kUp, delay_ms);
  fading_in_ = false;  // not reached when the program ends during the fade
}

void Palette::FlashIn(int red, int green, int blue, uint16_t delay_ms) {
  const auto low = [](int v) { return static_cast<uint8_t>(v & 0xFF); };
  faded_out_from_.reset();
  fading_in_ = true;
  // Blend level 0 is the saved colour, so flashing in counts down: from 50, a saved 42 is 45 at
  // level 31.
  RunSteps(kDown, [&] {
    // The poll comes before the retrace wait here.
    player_.PlayerPoll();
    WaitRetraceEnd();
    BlendPalette(low(red), low(green), low(blue), fade_level_);
    pc_.DelayMs(delay_ms);
  });
  fading_in_ = false;
}

ShownScreen Palette::LastScreenShown() const {
  if (!faded_out_from_ && !fading_in_) return ShownScreen{pc_.LastScreen(), pc_.dac()};
  ShownScreen shown{faded_out_from_ ? *faded_out_from_ : pc_.LastScreen(), saved_};
  // The frame carries its own palette too; leftover writes would bring dimmed colours back.
  shown.frame.dac_at_start = saved_;
  shown.frame.dac_writes.clear();
  return shown;
}

}  // namespace vz
