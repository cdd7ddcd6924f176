/*
 * Draws coloured text, mirrored colour ramps and seeded noise straight into the cells of a picture
 * the caller owns. Text and glyph arguments go through one parser, which turns UTF-8 with colour
 * codes into code page 437 cells. Each drawing call checks its arguments before touching a cell,
 * so a refused call leaves the picture as it was. Text and ramps replace only the foreground of a
 * cell, while the noise field sets the whole attribute.
 */
#include "tools/picture_canvas.h"

#include <algorithm>
#include <cmath>

#include "formats/cp437.h"

namespace vz {

namespace {

// Setting bit 0x20 folds capitals onto small letters, so "F" and "f" both give 15; anything else
// gives -1.
int HexValue(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') return (c | 0x20) - 'a' + 10;
  return -1;
}

// 0 to 1, the same for the same lattice point and seed.
double Lattice(uint32_t seed, int x, int y) {
  uint32_t h = seed * 0x9E3779B1u ^ static_cast<uint32_t>(x) * 0x85EBCA77u ^
               static_cast<uint32_t>(y) * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  // Sixteen bits over 65536 stay below 1: the largest result is 65535/65536.
  return static_cast<double>(h & 0xFFFF) / 65536.0;
}

// Smooth noise: the lattice (a point every 6 columns and 3 rows, as cells are twice as tall
// as wide) blended with a smoothstep.
double Smooth(uint32_t seed, int x, int y) {
  const double fx = x / 6.0, fy = y / 3.0;
  const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
  // The curve is flat at 0 and 1, so neighbouring lattice squares join without a crease. Column 9
  // gives fx 1.5, halfway between points 1 and 2, and ease(0.5) weighs both equally.
  auto ease = [](double t) { return t * t * (3 - 2 * t); };
  const double tx = ease(fx - ix), ty = ease(fy - iy);
  const double top = Lattice(seed, ix, iy) * (1 - tx) + Lattice(seed, ix + 1, iy) * tx;
  const double bottom = Lattice(seed, ix, iy + 1) * (1 - tx) + Lattice(seed, ix + 1, iy + 1) * tx;
  return top * (1 - ty) + bottom * ty;
}

// The result is false in every case, so a caller can report and return in one statement; a null
// `error` drops the message.
bool Fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

}  // namespace

// Conversion comes first, giving one byte per character, so the positions in both messages count
// characters from 1 and not UTF-8 bytes.
std::optional<std::vector<TextCell>> TextCells(std::string_view utf8, std::string* error) {
  std::vector<uint8_t> bytes;
  for (std::size_t at = 0; at < utf8.size();) {
    const std::optional<char32_t> cp = NextUtf8(utf8, at);
    const std::optional<uint8_t> byte = cp ? UnicodeToCp437(*cp) : std::nullopt;
    if (!byte || *byte < 32) {
      Fail(error, "character " + std::to_string(bytes.size() + 1) + " has no code page 437 glyph");
      return std::nullopt;
    }
    bytes.push_back(*byte);
  }
  std::vector<TextCell> cells;
  uint8_t fg = 7;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '|') {
      cells.push_back({bytes[i], fg});
      continue;
    }
    // A bar at the very end has no partner; -1 sends it to the error branch without reading past
    // the bytes.
    const int code = i + 1 < bytes.size() ? HexValue(bytes[i + 1]) : -1;
    if (i + 1 < bytes.size() && bytes[i + 1] == '|') {
      cells.push_back({'|', fg});
    } else if (code >= 0) {
      fg = static_cast<uint8_t>(code);
    } else {
      Fail(error, "\"|\" at character " + std::to_string(i + 1) +
                      " is neither a colour code (|0 to |f) nor a bar (||)");
      return std::nullopt;
    }
    // Skips the second half of the pair, so in "|fabc" the "f" sets white and only "abc" becomes
    // cells.
    ++i;
  }
  return cells;
}

// A malformed text counts as 0 cells; Centre still reports it, because Write parses the text
// again.
int Canvas::VisibleLength(std::string_view utf8) {
  const auto cells = TextCells(utf8, nullptr);
  return cells ? static_cast<int>(cells->size()) : 0;
}

bool Canvas::Write(int x, int y, std::string_view utf8, std::string* error) {
  // Only the row is tested here, with column 1 standing in: x may lie off either side, and the
  // loop skips the cells that do.
  if (!Inside(1, y)) return Fail(error, "row " + std::to_string(y) + " is not in the picture");
  const auto cells = TextCells(utf8, error);
  if (!cells) return false;
  for (const TextCell& cell : *cells) {
    if (Inside(x, y)) {
      picture_.Char(x, y) = cell.ch;
      uint8_t& attr = picture_.Attr(x, y);
      // Mask 0x70 keeps the background bits and clears the top bit: 0x17 with foreground 14
      // becomes 0x1E.
      attr = static_cast<uint8_t>((attr & 0x70) | cell.fg);
    }
    ++x;
  }
  return true;
}

// "abc" in columns 1 to 80 starts at 1 + 77 / 2 = 39, leaving 38 cells before it and 39 after. A
// text wider than the span starts left of `left`.
int Canvas::CentredColumn(std::string_view utf8, int left, int right) {
  return left + (right - left + 1 - VisibleLength(utf8)) / 2;
}

bool Canvas::Centre(int y, std::string_view utf8, std::string* error, int left, int right) {
  return Write(CentredColumn(utf8, left, right), y, utf8, error);
}

bool Canvas::Ramp(int y, int x1, int x2, std::string_view glyph,
                  const std::vector<uint8_t>& colours, std::string* error) {
  const auto cells = TextCells(glyph, error);
  if (!cells) return false;
  if (cells->size() != 1) return Fail(error, "a ramp is one glyph");
  if (colours.empty()) return Fail(error, "a ramp needs colours");
  if (!Inside(x1, y) || !Inside(x2, y) || x2 < x1)
    return Fail(error, "the ramp is off the picture");
  const int n = x2 - x1 + 1;
  const int steps = static_cast<int>(colours.size());
  for (int i = 0; i < n; ++i) {
    const int from_end = std::min(i, n - 1 - i);
    // Multiplying before dividing keeps the bands even: 80 columns and 4 colours give from_end * 8
    // / 80, ten columns a colour from each end. A short ramp may miss later colours; two columns
    // show just the first.
    const int k = std::min(steps - 1, from_end * steps * 2 / n);
    picture_.Char(x1 + i, y) = cells->front().ch;
    uint8_t& attr = picture_.Attr(x1 + i, y);
    // Colours must stay within 0 to 15, or their high bits would mix into the background.
    attr = static_cast<uint8_t>((attr & 0x70) | colours[static_cast<std::size_t>(k)]);
  }
  return true;
}

bool Canvas::Seed(int x1, int y1, int x2, int y2, uint32_t seed, std::string_view glyphs,
                  const std::vector<uint8_t>& colours, std::string* error) {
  const auto ramp = TextCells(glyphs, error);
  if (!ramp) return false;
  if (ramp->empty() || ramp->size() != colours.size())
    return Fail(error, "the seed needs as many colours as glyphs");
  if (!Inside(x1, y1) || !Inside(x2, y2) || x2 < x1 || y2 < y1)
    return Fail(error, "the rectangle is off the picture");
  const double steps = static_cast<double>(ramp->size());
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      // The grain shifts a cell by at most an eighth either way; the next seed gives it a lattice
      // of its own.
      const double grain = (Lattice(seed + 1, x, y) - 0.5) * 0.25;
      // The cap below 1 keeps the index inside the ramp: with three glyphs, 0.999 * 3 truncates to
      // 2.
      const double v = std::clamp(Smooth(seed, x, y) + grain, 0.0, 0.999);
      const auto k = static_cast<std::size_t>(v * steps);
      picture_.Char(x, y) = (*ramp)[k].ch;
      picture_.Attr(x, y) = colours[k];
    }
  }
  return true;
}

}  // namespace vz
