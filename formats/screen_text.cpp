/*
 * Turns the shown rows of a frame into one string, either glyph by glyph through Unicode or as a
 * straight copy of the cell bytes.
 */
#include "formats/screen_text.h"

#include "formats/cp437.h"

namespace vz {

std::string FrameAsText(const Frame& frame) {
  std::string out;
  for (int row = 1; row <= frame.rows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      AppendUtf8(out, Cp437ToUnicode(frame.Char(column, row)));
    }
    out += '\n';
  }
  return out;
}

// The length comes from frame.rows, so cells must hold at least that many rows.
std::string FrameAsBin(const Frame& frame) {
  return std::string(reinterpret_cast<const char*>(frame.cells.data()),
                     static_cast<std::size_t>(frame.rows * kColumns * 2));
}

}  // namespace vz
