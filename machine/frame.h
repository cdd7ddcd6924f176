// A finished frame, as the machine publishes it at every vertical retrace for the front ends.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace vz {

inline constexpr int kColumns = 80;
inline constexpr int kBaseRows = 25;  // every text mode's rows with the 8x16 font
inline constexpr int kMaxRows = 50;
inline constexpr int kTextScreenBytes = kColumns * kMaxRows * 2;  // 8000

struct Rgb6 {
  uint8_t r = 0, g = 0, b = 0;  // 6-bit DAC components, 0-63
  bool operator==(const Rgb6&) const = default;
};
using Dac = std::array<Rgb6, 256>;

// One palette write inside the visible part of a frame. The change shows from `first_line` on
// (a write in the horizontal blanking of line L shows from L + 1).
struct DacWrite {
  uint16_t first_line = 0;
  uint8_t index = 0;
  Rgb6 colour;
  bool operator==(const DacWrite&) const = default;
};

struct Frame {
  int64_t time_ns = 0;  // emulated time of the retrace that published it
  std::array<uint8_t, kTextScreenBytes>
      cells{};  // character, attribute; the first `rows` rows show
  int rows = kBaseRows;
  int font_height = 16;  // 16 in 25-line mode, 8 with 50 rows
  int cursor_column = 1;
  int cursor_row = 1;
  bool cursor_visible = true;
  uint8_t cursor_start = 6;  // scan lines of the cursor shape
  uint8_t cursor_end = 7;
  bool blink_on = true;              // blinking cells and the cursor are shown in this phase
  Dac dac_at_start{};                // the palette when the beam started the frame
  std::vector<DacWrite> dac_writes;  // in time order
  uint8_t keyboard_flags = 0;        // BIOS flag byte: bit 4 Scroll, 5 Num, 6 Caps Lock

  uint8_t Char(int column, int row) const { return cells[Offset(column, row)]; }
  uint8_t Attr(int column, int row) const { return cells[Offset(column, row) + 1]; }
  static int Offset(int column, int row) { return (row - 1) * kColumns * 2 + (column - 1) * 2; }
  // The palette as it stands at the end of the frame (after every logged write).
  Dac DacAtEnd() const;
};

// Bits of the text attribute byte (bits 0-3 foreground, 4-6 background, 7 blink).
inline constexpr uint8_t kAttrBright = 0x08;  // the foreground's bright half: colours 8-15
inline constexpr uint8_t kAttrBlink = 0x80;

// The DAC entry a text colour shows through in the standard attribute controller set-up.
inline constexpr uint8_t DacIndexForColour(int colour) {
  return colour == 6  ? 20
         : colour < 8 ? static_cast<uint8_t>(colour)
                      : static_cast<uint8_t>(56 + colour - 8);
}

// 6-bit DAC component to 8 bits.
inline constexpr uint8_t Expand6To8(uint8_t c) {
  return static_cast<uint8_t>((c * 255 + 31) / 63);
}

// The BIOS default palette of mode 3.
Dac DefaultVgaDac();

}  // namespace vz
