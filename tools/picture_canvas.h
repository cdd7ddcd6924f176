// What a program does better than a hand on a picture source: coloured text placed or centred
// exactly, gradients along a row, and a seeded texture to shape by hand afterwards.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/picture_sources.h"

namespace vz {

// One visible cell of a coloured text: the code page 437 character and its foreground.
struct TextCell {
  uint8_t ch = ' ';
  uint8_t fg = 7;
};

// A text with colour codes as cells: "|" and a hex digit sets the foreground from there on
// (light grey at the start), "||" is one bar; any other "|" or a character code page 437
// lacks is an error.
std::optional<std::vector<TextCell>> TextCells(std::string_view utf8, std::string* error);

class Canvas {
 public:
  explicit Canvas(PictureSource& picture) : picture_(picture) {}

  // Cells the text takes on the screen: its characters, never its colour codes.
  static int VisibleLength(std::string_view utf8);

  // Writes the text from column x of row y over the picture; each cell keeps its background.
  // Cells beyond column 80 are cut. False, with the reason, for a bad text or row.
  bool Write(int x, int y, std::string_view utf8, std::string* error);
  // The same, centred between two columns (the odd cell goes to the right).
  bool Centre(int y, std::string_view utf8, std::string* error, int left = 1, int right = 80);
  // The column Centre starts the text at.
  static int CentredColumn(std::string_view utf8, int left = 1, int right = 80);

  // One glyph from x1 to x2 of row y, its colours spread from both ends to the middle.
  bool Ramp(int y, int x1, int x2, std::string_view glyph, const std::vector<uint8_t>& colours,
            std::string* error);

  // A seeded field of glyphs in the rectangle: the i-th glyph of the ramp in the i-th colour,
  // chosen by smooth noise with a little grain, for a hand to cut into shape.
  bool Seed(int x1, int y1, int x2, int y2, uint32_t seed, std::string_view glyphs,
            const std::vector<uint8_t>& colours, std::string* error);

 private:
  bool Inside(int x, int y) const { return x >= 1 && x <= 80 && y >= 1 && y <= picture_.rows; }
  PictureSource& picture_;
};

}  // namespace vz
