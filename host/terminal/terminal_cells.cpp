#include "host/terminal/terminal_cells.h"

#include <cstdlib>

#include "formats/cp437.h"

namespace vz {

namespace {
constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};
constexpr char32_t kUpperHalf = U'\u2580';
constexpr char32_t kLowerHalf = U'\u2584';
constexpr uint8_t kFullBlockByte = 0xDB, kLowerHalfByte = 0xDC, kUpperHalfByte = 0xDF;

int Distance(int r1, int g1, int b1, int r2, int g2, int b2) {
  return (r1 - r2) * (r1 - r2) + (g1 - g2) * (g1 - g2) + (b1 - b2) * (b1 - b2);
}

int NearestLevel(int c) {
  int best = 0;
  for (int i = 1; i < 6; ++i) {
    if (std::abs(kCubeLevels[i] - c) < std::abs(kCubeLevels[best] - c)) best = i;
  }
  return best;
}

// The 16 text colours as the terminal gets them through one palette, as a foreground and as a
// background (which differ only where the caller has fewer background colours).
using TextColours = std::array<uint32_t, 16>;
struct ColourUses {
  TextColours fg{};
  TextColours bg{};
};

// The standard text colours: the BIOS palette through the attribute controller.
std::array<uint32_t, 16> StandardTextColours() {
  const Dac dac = DefaultVgaDac();
  std::array<uint32_t, 16> out{};
  for (int n = 0; n < 16; ++n) out[n] = DacRgb(dac[DacIndexForColour(n)]);
  return out;
}

ColourUses ColoursOf(const Dac& dac, ColourDepth depth) {
  ColourUses out;
  const int backgrounds = depth == ColourDepth::kAnsiBbs || depth == ColourDepth::k16 ? 8 : 16;
  for (int n = 0; n < 16; ++n) {
    const uint32_t rgb = DacRgb(dac[DacIndexForColour(n)]);
    switch (depth) {
      case ColourDepth::kTrueColour:
        out.fg[n] = out.bg[n] = rgb;
        break;
      case ColourDepth::k256:
        out.fg[n] = out.bg[n] = Nearest256(rgb);
        break;
      case ColourDepth::k16:
      case ColourDepth::kAnsiBbs:
      case ColourDepth::kAnsiBbsIce:
        out.fg[n] = NearestTextColour(rgb, 16);
        out.bg[n] = NearestTextColour(rgb, backgrounds);
        break;
    }
  }
  return out;
}

bool IsBlank(uint8_t ch) {
  return ch == 0 || ch == ' ' || ch == 0xFF;
}

// Walks the frame's palette writes forward, line by line.
class PaletteWalk {
 public:
  PaletteWalk(const Frame& frame, ColourDepth depth)
      : frame_(frame), depth_(depth), dac_(frame.dac_at_start) {}
  ColourUses At(int line) {
    while (next_ < frame_.dac_writes.size() && frame_.dac_writes[next_].first_line <= line) {
      dac_[frame_.dac_writes[next_].index] = frame_.dac_writes[next_].colour;
      ++next_;
    }
    return ColoursOf(dac_, depth_);
  }

 private:
  const Frame& frame_;
  ColourDepth depth_ = ColourDepth::kTrueColour;
  Dac dac_{};
  std::size_t next_ = 0;
};
}  // namespace

bool RasterBarsRun(const Frame& frame) {
  std::array<bool, 256> written{};
  for (const DacWrite& w : frame.dac_writes) {
    if (written[w.index]) return true;
    written[w.index] = true;
  }
  return false;
}

uint32_t DacRgb(Rgb6 c) {
  return (uint32_t{Expand6To8(c.r)} << 16) | (uint32_t{Expand6To8(c.g)} << 8) | Expand6To8(c.b);
}

uint8_t NearestTextColour(uint32_t rgb, int count) {
  static const std::array<uint32_t, 16> standard = StandardTextColours();
  const auto channels = [](uint32_t c) {
    return std::array<int, 3>{static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                              static_cast<int>(c & 0xFF)};
  };
  const auto [r, g, b] = channels(rgb);
  int best = 0;
  int best_distance = -1;
  for (int n = 0; n < count; ++n) {
    const auto [sr, sg, sb] = channels(standard[n]);
    const int d = Distance(r, g, b, sr, sg, sb);
    if (best_distance < 0 || d < best_distance) {
      best = n;
      best_distance = d;
    }
  }
  return static_cast<uint8_t>(best);
}

TermCell StandardCell(char32_t glyph, uint8_t attr, ColourDepth depth) {
  static const Dac standard = DefaultVgaDac();
  const ColourUses colours = ColoursOf(standard, depth);
  return TermCell{glyph, colours.fg[attr & 0x0F], colours.bg[(attr >> 4) & 0x07]};
}

uint8_t BbsAttribute(const TermCell& cell) {
  const bool bit7 = (cell.fg & kTermBlink) != 0 || (cell.bg & 0x08) != 0;
  return static_cast<uint8_t>((cell.fg & 0x0F) | ((cell.bg & 0x07) << 4) | (bit7 ? 0x80 : 0));
}

uint8_t Nearest256(uint32_t rgb) {
  const int r = static_cast<int>((rgb >> 16) & 0xFF), g = static_cast<int>((rgb >> 8) & 0xFF),
            b = static_cast<int>(rgb & 0xFF);
  const int ri = NearestLevel(r), gi = NearestLevel(g), bi = NearestLevel(b);
  const int cube = 16 + 36 * ri + 6 * gi + bi;
  const int cube_distance = Distance(r, g, b, kCubeLevels[ri], kCubeLevels[gi], kCubeLevels[bi]);
  const int average = (r + g + b) / 3;
  int grey = average < 8 ? 0 : (average - 8 + 5) / 10;
  if (grey > 23) grey = 23;
  const int level = 8 + 10 * grey;
  const int grey_distance = Distance(r, g, b, level, level, level);
  return static_cast<uint8_t>(grey_distance < cube_distance ? 232 + grey : cube);
}

void ResolveFrame(const Frame& frame, ColourDepth depth, TermScreen& out) {
  out.rows = frame.rows;
  out.cursor_column = frame.cursor_column;
  out.cursor_row = frame.cursor_row;
  out.cursor_visible = frame.cursor_visible && frame.cursor_row <= frame.rows;
  // A cursor from the top half of the cell down is a block; the usual one (lines 6-7 in the
  // BIOS's 8-line terms) is an underline.
  out.cursor_style = (frame.cursor_start & 0x1F) < 4 ? 1 : 3;
  // A BBS caller's terminal blinks cells itself, unless its SGR 5 means a bright background.
  const bool far_end_blinks = depth == ColourDepth::kAnsiBbs;
  const bool rasters = !frame.dac_writes.empty();
  out.raster_sampled = RasterBarsRun(frame);
  PaletteWalk walk(frame, depth);
  ColourUses top{}, middle{}, bottom{};
  if (!rasters) middle = ColoursOf(frame.dac_at_start, depth);
  const int h = frame.font_height;
  for (int row = 1; row <= frame.rows; ++row) {
    if (rasters) {
      const int first_line = (row - 1) * h;
      top = walk.At(first_line + h / 4);
      middle = walk.At(first_line + h / 2);
      bottom = walk.At(first_line + 3 * h / 4);
    }
    for (int column = 1; column <= kColumns; ++column) {
      uint8_t ch = frame.Char(column, row);
      const uint8_t attr = frame.Attr(column, row);
      const int bg = (attr >> 4) & 7;
      int fg = attr & 15;
      const bool blinks = (attr & 0x80) != 0;
      if (blinks && !far_end_blinks && !frame.blink_on) {
        fg = bg;  // a blinking cell in its off phase shows only its background
        ch = ' ';
      }
      TermCell& cell = out.At(column, row);
      cell = TermCell{IsBlank(ch) ? U' ' : Cp437ToUnicode(ch), middle.fg[fg], middle.bg[bg]};
      if (blinks && far_end_blinks) cell.fg |= kTermBlink;
      if (!rasters) continue;
      // Two samples where the cell's look allows: the text colour showing in its top half and
      // in its bottom half.
      int upper = 0, lower = 0;
      if (IsBlank(ch)) {
        upper = bg, lower = bg;
      } else if (ch == kFullBlockByte) {
        upper = fg, lower = fg;
      } else if (ch == kUpperHalfByte) {
        upper = fg, lower = bg;
      } else if (ch == kLowerHalfByte) {
        upper = bg, lower = fg;
      } else {
        continue;
      }
      if (top.fg[upper] == bottom.fg[lower] && top.bg[upper] == bottom.bg[lower]) continue;
      // The half that shows the foreground takes its colour as one; the lower half block keeps
      // the glyph a copy of the screen shows.
      cell = ch == kLowerHalfByte ? TermCell{kLowerHalf, bottom.fg[lower], top.bg[upper]}
                                  : TermCell{kUpperHalf, top.fg[upper], bottom.bg[lower]};
    }
  }
}

}  // namespace vz
