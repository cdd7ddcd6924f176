// The palette unit: the palette read at start is the reference for every fade to black, from
// black and from one flat colour.
#pragma once

#include <cstdint>
#include <optional>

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

// A screen as it is left at the end, and the palette its cells are shown in (also the frame's
// own: the palette at its start, and its writes).
struct ShownScreen {
  Frame frame;
  Dac palette{};
};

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

  // The last screen as a person is left with it when the program ends now: the machine's (from
  // before a ^C) in the DAC as it stands, unless a fade has the palette dimmed. Then it is shown
  // in the saved palette, the colours it has when fully shown; and from a fade out's start until
  // a fade in begins it is the screen that fade began on, as what is drawn in the dark was never
  // seen.
  ShownScreen LastScreenShown() const;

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
  std::optional<Frame> faded_out_from_;  // the screen the last fade out began on, until a fade in
  bool fading_in_ = false;               // a fade in or flash in is under way
};

}  // namespace vz
