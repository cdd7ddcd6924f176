// The intro's raster bars, the main menu's marquee, the menus' shimmering entries and the small
// waits they are made of. Every loop here feeds the music player.
#pragma once

#include <cstdint>
#include <string_view>

#include "display/screen_images.h"

namespace vz {

class Machine;
class Palette;
class PipeWriter;
class MusicKit;

class Effects {
 public:
  // The raster bars glow over `intro`.
  Effects(Machine& pc, MusicKit& player, Palette& palette, PipeWriter& writer,
          const ScreenImage& intro = IntroPicture());

  // Feeds the player until a key waits, then reads one byte of it (an extended key leaves its
  // scan code waiting).
  void WaitKey();
  // Returns at the start of the next horizontal blanking interval.
  void WaitHorizontalBlank();
  // 2n waits of one millisecond, each followed by a poll; nothing for n <= 0.
  void Pause(int16_t n);
  // Scrolls the text leftwards through cells first..last of the row, one cell per step, while
  // the keyboard lights chase each other, until a key waits; the key is left for the caller.
  void Marquee(uint8_t row, uint8_t first, uint8_t last, uint8_t attr, uint16_t delay_ms,
               std::string_view text);
  // Writes the text at (column, row) five times through a colour ramp ending in black on grey.
  void Shimmer(uint8_t column, uint8_t row, std::string_view text, int16_t pause);
  // Shows the intro picture, flashes it in and runs the bar until a key comes; reads the key.
  void RasterBars();

  // Which keyboard light the marquee turns on next: 0 Scroll, 1 Num, 2 Caps Lock.
  uint8_t LightPhase() const { return light_phase_; }

 private:
  // Waits until a vertical retrace begins (if one is in progress, the next one).
  void WaitRetraceStart();
  void RasterBarFrame(uint16_t top);

  Machine& pc_;
  MusicKit& player_;
  Palette& palette_;
  PipeWriter& writer_;
  const ScreenImage& intro_;
  uint8_t light_phase_ = 0;
};

}  // namespace vz
