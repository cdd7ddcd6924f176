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

  TermCell& At(int column, int row) { return cells[(row - 1) * kColumns + column - 1]; }
  const TermCell& At(int column, int row) const { return cells[(row - 1) * kColumns + column - 1]; }
};

// The nearest colour of the 6x6x6 cube and the grey ramp of a 256-colour terminal.
uint8_t Nearest256(uint32_t rgb);
uint32_t DacRgb(Rgb6 colour);

// Resolves a frame's cells through its palette. Palette changes inside the frame (raster bars)
// are sampled once per text row at its middle scanline; spaces, full blocks and half blocks
// take two samples, one per half, drawn as a half block.
void ResolveFrame(const Frame& frame, ColourDepth depth, TermScreen& out);

}  // namespace vz
