#include "machine/raster.h"

#include <algorithm>
#include <array>

#include "machine/vga_font.h"

namespace vz {

namespace {

constexpr int kCellWidth = 9;
constexpr int kBytesPerPixel = 3;
constexpr int kRowBytes = kScreenWidth * kBytesPerPixel;

struct Rgb8 {
  uint8_t r = 0, g = 0, b = 0;
};
using LinePalette = std::array<Rgb8, 16>;

// What one cell draws on each of its scan lines, worked out once per text row.
struct CellPlan {
  const uint8_t* glyph = nullptr;  // the cell's glyph, one byte a scan line
  uint8_t foreground = 0;          // text colours 0-15
  uint8_t background = 0;
  bool ninth_copies_eighth = false;  // line-drawing characters C0-DF join up
  bool blanked = false;              // a blinking cell in its off phase
};

void ResolvePalette(const Dac& dac, LinePalette& palette) {
  for (int colour = 0; colour < 16; ++colour) {
    const Rgb6 c = dac[DacIndexForColour(colour)];
    palette[colour] = Rgb8{Expand6To8(c.r), Expand6To8(c.g), Expand6To8(c.b)};
  }
}

// Whether a DAC entry shows through one of the sixteen text colours.
constexpr std::array<bool, 256> kShownEntries = [] {
  std::array<bool, 256> shown{};
  for (int colour = 0; colour < 16; ++colour) shown[DacIndexForColour(colour)] = true;
  return shown;
}();

void PlanRow(const Frame& frame, int row, int cell_height, std::array<CellPlan, kColumns>& plan) {
  for (int column = 1; column <= kColumns; ++column) {
    const uint8_t ch = frame.Char(column, row);
    const uint8_t attr = frame.Attr(column, row);
    CellPlan& cell = plan[column - 1];
    cell.glyph = cell_height == 8 ? kVgaFont8x8[ch].data() : kVgaFont8x16[ch].data();
    cell.foreground = attr & 0x0F;
    cell.background = (attr >> 4) & 0x07;  // bit 7 blinks
    cell.ninth_copies_eighth = ch >= 0xC0 && ch <= 0xDF;
    cell.blanked = (attr & kAttrBlink) != 0 && !frame.blink_on;
  }
}

// Nine dots of one scan line of a cell as a 9-bit pattern, bit 8 the leftmost.
inline uint32_t CellDots(const CellPlan& cell, int glyph_line) {
  if (cell.blanked) return 0;
  const uint32_t bits = cell.glyph[glyph_line];
  return bits << 1 | (cell.ninth_copies_eighth ? (bits & 1) : 0);
}

inline void DrawDots(uint8_t* out, uint32_t dots, const Rgb8& fg, const Rgb8& bg) {
  for (int k = kCellWidth - 1; k >= 0; --k) {
    const Rgb8& c = (dots >> k) & 1 ? fg : bg;
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out += kBytesPerPixel;
  }
}

}  // namespace

bool CursorScanLines(uint8_t start, uint8_t end, int cell_height, int& first, int& last) {
  int s = start & 0x1F;
  int e = end & 0x1F;
  if (s > e) return false;
  if (cell_height > 8 && e < 8) {
    if (e == 7 && s >= 6) {
      // An underline keeps its thickness and sits where the VGA's underline sits.
      s += cell_height - 9;
      e += cell_height - 9;
    } else {
      // Blocks and half blocks keep their share of the cell.
      s = s * cell_height / 8;
      e = (e + 1) * cell_height / 8 - 1;
    }
  }
  if (s >= cell_height) return false;
  first = s;
  last = std::min(e, cell_height - 1);
  return true;
}

void RasteriseFrameInto(const Frame& frame, RgbImage& image) {
  image.width = kScreenWidth;
  image.height = kScreenHeight;
  image.pixels.resize(static_cast<std::size_t>(kRowBytes) * kScreenHeight);

  const int cell_height = frame.font_height == 8 ? 8 : 16;
  const int rows = std::clamp(frame.rows, 0, kScreenHeight / cell_height);
  int cursor_first = 0, cursor_last = -1;
  const bool cursor_shown =
      frame.cursor_visible && frame.blink_on && frame.cursor_row >= 1 && frame.cursor_row <= rows &&
      frame.cursor_column >= 1 && frame.cursor_column <= kColumns &&
      CursorScanLines(frame.cursor_start, frame.cursor_end, cell_height, cursor_first, cursor_last);

  Dac dac = frame.dac_at_start;
  LinePalette palette;
  ResolvePalette(dac, palette);
  std::size_t next_write = 0;
  std::array<CellPlan, kColumns> plan;

  for (int y = 0; y < rows * cell_height; ++y) {
    bool palette_changed = false;
    while (next_write < frame.dac_writes.size() && frame.dac_writes[next_write].first_line <= y) {
      const DacWrite& w = frame.dac_writes[next_write++];
      dac[w.index] = w.colour;
      palette_changed |= kShownEntries[w.index];
    }
    if (palette_changed) ResolvePalette(dac, palette);

    const int row = y / cell_height + 1;
    const int glyph_line = y % cell_height;
    if (glyph_line == 0) PlanRow(frame, row, cell_height, plan);
    uint8_t* out = image.pixels.data() + static_cast<std::size_t>(y) * kRowBytes;
    for (int column = 0; column < kColumns; ++column) {
      const CellPlan& cell = plan[column];
      uint32_t dots = CellDots(cell, glyph_line);
      if (cursor_shown && row == frame.cursor_row && column + 1 == frame.cursor_column &&
          glyph_line >= cursor_first && glyph_line <= cursor_last) {
        dots = 0x1FF;
      }
      DrawDots(out, dots, palette[cell.foreground], palette[cell.background]);
      out += kCellWidth * kBytesPerPixel;
    }
  }
  // Lines below the last text row (a frame with fewer rows than the screen holds) stay black.
  std::fill(image.pixels.begin() + static_cast<std::ptrdiff_t>(rows * cell_height) * kRowBytes,
            image.pixels.end(), 0);
}

RgbImage RasteriseFrame(const Frame& frame) {
  RgbImage image;
  RasteriseFrameInto(frame, image);
  return image;
}

}  // namespace vz
