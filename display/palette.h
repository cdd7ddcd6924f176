// The palette unit: the palette read at start is the reference for every fade to black, from
// black and from one flat colour.
#pragma once

#include <cstdint>

#include "machine/frame.h"

namespace vz {

class Machine;
class MusicKit;

// The light grey every new picture flashes in from: the intro, the reader's frame, the slides
// and the backdrop after a section.
inline constexpr Rgb6 kFlashGrey{50, 50, 50};

// A saved component at a brightness level 0-63 (63 is the saved colour, 0 black).
constexpr uint8_t ScaledComponent(int level, uint8_t saved) {
  return static_cast<uint8_t>(level * saved / 63);
}

// A saved component blended towards a target at level 0-63 (63 is the target, 0 the saved
// colour). The step is signed and its fraction dropped towards zero; the low 8 bits are kept.
constexpr uint8_t BlendedComponent(uint8_t target, uint8_t saved, int level) {
  return static_cast<uint8_t>(saved + (target - saved) * level / 63);
}

class Palette {
 public:
  // The unit's start-up step is SavePalette.
  Palette(Machine& pc, MusicKit& player);

  // Reads all 256 entries in one run from entry 0.
  void SavePalette();
  // Waits for a vertical retrace to begin and then to end: the visible frame starts.
  void WaitRetraceEnd();
  // Writes the saved palette at a brightness level 0-63, all 256 entries from entry 0.
  void ScalePalette(uint8_t level);
  // Writes the saved palette blended towards one colour, all 256 entries from entry 0.
  void BlendPalette(uint8_t red, uint8_t green, uint8_t blue, uint16_t level);

  // 64 steps, one per frame, feeding the player each step; delay_ms is added to every step.
  void FadeOut(uint16_t delay_ms);
  void FadeIn(uint16_t delay_ms);
  // From the colour (the low 8 bits of each argument) on every entry to the saved palette.
  void FlashIn(int red, int green, int blue, uint16_t delay_ms);
  void FlashIn(Rgb6 from, uint16_t delay_ms) { FlashIn(from.r, from.g, from.b, delay_ms); }

  const Dac& SavedPalette() const { return saved_; }
  uint16_t FadeLevel() const { return fade_level_; }

 private:
  enum Direction { kUp, kDown };
  // Sets FadeLevel to each of the 64 levels in turn and runs one step at each.
  template <typename Step>
  void RunSteps(Direction direction, Step step);
  // The fade out and in: the saved palette scaled down to black or up from it.
  void Scale(Direction direction, uint16_t delay_ms);

  Machine& pc_;
  MusicKit& player_;
  Dac saved_{};
  uint16_t fade_level_ = 0;
};

}  // namespace vz
