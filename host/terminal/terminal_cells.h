// What the terminal shows for a frame: one Unicode glyph and two resolved colours per cell.
#pragma once

#include <array>
#include <cstdint>

#include "host/colour_depth.h"
#include "machine/frame.h"

namespace vz {

struct TermCell {
  char32_t glyph = U' ';
  uint32_t fg = 0;
  uint32_t bg = 0;
  bool operator==(const TermCell&) const = default;
};

struct TermScreen {
  int rows = 25;
  std::array<TermCell, kColumns * kMaxRows> cells{};
  int cursor_column = 1;  // 1-based, as on the emulated screen
  int cursor_row = 1;
  bool cursor_visible = false;
  // The terminal's cursor style (DECSCUSR), blinking as the VGA cursor does: 1 block,
  // 3 underline; 0 leaves the terminal's own.
  int cursor_style = 3;
  // Whether a colour changed again and again inside the frame (raster bars): its colours are
  // samples of a bar in motion.
  bool raster_sampled = false;

  TermCell& At(int column, int row) { return cells[(row - 1) * kColumns + column - 1]; }
  const TermCell& At(int column, int row) const { return cells[(row - 1) * kColumns + column - 1]; }
};

// With the ANSI-BBS depth: the foreground of a cell the caller's terminal blinks.
inline constexpr uint32_t kTermBlink = 0x80;

// The nearest colour of the 6x6x6 cube and the grey ramp of a 256-colour terminal.
uint8_t Nearest256(uint32_t rgb);
uint32_t DacRgb(Rgb6 colour);
// The nearest of the first `count` (8 or 16) standard text colours, in the PC's order.
uint8_t NearestTextColour(uint32_t rgb, int count);
// A cell in the standard text colours of PC attribute `attr` (bit 7 left out), as `depth`
// holds them: for what the program draws over the magazine's screen.
TermCell StandardCell(char32_t glyph, uint8_t attr, ColourDepth depth);
// The PC attribute byte that shows an ANSI-BBS cell's colours (bit 7: SGR 5).
uint8_t BbsAttribute(const TermCell& cell);

// Whether a colour is written more than once in the frame: raster bars in motion, not a
// fade's step.
bool RasterBarsRun(const Frame& frame);

// Resolves a frame's cells through its palette. Palette changes inside the frame (raster bars)
// are sampled once per text row at its middle scanline; spaces, full blocks and half blocks
// take two samples, one per half, drawn as a half block. With 16 colours and the ANSI-BBS depths
// each colour is the nearest of the 16 in that frame's palette: a fade steps through the dark
// colours, a raster bar glows row by row.
void ResolveFrame(const Frame& frame, ColourDepth depth, TermScreen& out);

}  // namespace vz
