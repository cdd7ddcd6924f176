/*
 * Turns a text-mode frame into an RGB image, either whole or by repainting the scan lines that
 * differ from the previous drawing. Both paths settle the cell height, row count and cursor lines
 * first, then walk down the screen, fetching each line's palette, planning the cells once per text
 * row and drawing their dots. The walk has to run from top to bottom, because palette writes
 * logged during the frame are applied as their lines are reached. The incremental path also keeps
 * a record of what its image shows and compares each new frame with it. Two comparisons at the end
 * tell whether the blink phase matters to a frame and whether two frames would draw the same
 * picture.
 */
#include "machine/raster.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "machine/vga_font.h"

namespace vz {

namespace {

constexpr int kCellWidth = 9;
constexpr int kBytesPerPixel = 3;
constexpr int kRowBytes = kScreenWidth * kBytesPerPixel;

struct Rgb8 {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb8&) const = default;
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

// Text colours reach the DAC through a fixed mapping, so colour 6 reads entry 20 and colour 8
// reads entry 56. Components are widened from 6 to 8 bits on the way: 42 becomes 170 and 63
// becomes 255.
void ResolvePalette(const Dac& dac, LinePalette& palette) {
  for (int colour = 0; colour < 16; ++colour) {
    const Rgb6 c = dac[DacIndexForColour(colour)];
    palette[colour] = Rgb8{Expand6To8(c.r), Expand6To8(c.g), Expand6To8(c.b)};
  }
}

// Whether a DAC entry shows through one of the sixteen text colours.
constexpr std::array<bool, 256> kShownEntries = [] {
  // Built from the same mapping ResolvePalette uses, so the two cannot disagree. A write to an
  // entry marked false, such as 6, needs no new line palette.
  std::array<bool, 256> shown{};
  for (int colour = 0; colour < 16; ++colour) shown[DacIndexForColour(colour)] = true;
  return shown;
}();

// Rows and columns count from 1 as in Frame, while the plan is indexed from 0. Attribute 9Fh, for
// example, gives foreground 15, background 1 and the blink bit, which blanks the cell when the
// frame's blink phase is off.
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
  // No dots set means the whole cell takes its background colour.
  if (cell.blanked) return 0;
  const uint32_t bits = cell.glyph[glyph_line];
  // The shift leaves bit 0 for the ninth dot. A glyph byte of FFh gives 1FEh, with a gap at the
  // right, or 1FFh for a character that joins its neighbour.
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

// Converts a BIOS cursor shape to scan lines of the cell. The mask drops the hiding bit, so the
// caller has to check visibility itself. On false, first and last are left untouched.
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
      // The end is scaled as an exclusive bound, so that a full block 0-7 becomes 0-15 and a lower
      // half 4-7 becomes 8-15.
      e = (e + 1) * cell_height / 8 - 1;
    }
  }
  // A shape starting below the cell shows nothing, while one that merely ends below it is cut off
  // at the last line.
  if (s >= cell_height) return false;
  first = s;
  last = std::min(e, cell_height - 1);
  return true;
}

namespace {

// What decides the look of a frame besides its cells and palette.
struct FrameLook {
  int cell_height = 16;
  int rows = 25;  // text rows shown
  bool cursor_shown = false;
  int cursor_first = 0;
  // Together with first = 0 this is an empty range.
  int cursor_last = -1;
};

FrameLook LookOf(const Frame& frame) {
  FrameLook look;
  look.cell_height = frame.font_height == 8 ? 8 : 16;
  // Keeps the rows within the image height, so that the drawing loops stay inside the pixel
  // buffer.
  look.rows = std::clamp(frame.rows, 0, kScreenHeight / look.cell_height);
  // The scan lines are worked out last, after every other condition holds. An undrawn cursor
  // therefore keeps the default range, and changes to its shape do not count as a move in Draw.
  look.cursor_shown = frame.cursor_visible && frame.blink_on && frame.cursor_row >= 1 &&
                      frame.cursor_row <= look.rows && frame.cursor_column >= 1 &&
                      frame.cursor_column <= kColumns &&
                      CursorScanLines(frame.cursor_start, frame.cursor_end, look.cell_height,
                                      look.cursor_first, look.cursor_last);
  return look;
}

// Walks a frame's palette writes down the scan lines.
class LinePalettes {
 public:
  explicit LinePalettes(const Frame& frame) : frame_(frame), dac_(frame.dac_at_start) {
    ResolvePalette(dac_, palette_);
  }
  const LinePalette& At(int y) {
    bool changed = false;
    while (next_ < frame_.dac_writes.size() && frame_.dac_writes[next_].first_line <= y) {
      const DacWrite& w = frame_.dac_writes[next_++];
      dac_[w.index] = w.colour;
      changed |= kShownEntries[w.index];
    }
    if (changed) ResolvePalette(dac_, palette_);
    return palette_;
  }

 private:
  // Held by reference, so the frame must outlive this object.
  const Frame& frame_;
  Dac dac_;
  LinePalette palette_{};
  std::size_t next_ = 0;
};

void DrawLine(const Frame& frame, const FrameLook& look, int y, const LinePalette& palette,
              const std::array<CellPlan, kColumns>& plan, uint8_t* out) {
  const int row = y / look.cell_height + 1;
  const int glyph_line = y % look.cell_height;
  const bool cursor_line = look.cursor_shown && row == frame.cursor_row &&
                           glyph_line >= look.cursor_first && glyph_line <= look.cursor_last;
  for (int column = 0; column < kColumns; ++column) {
    const CellPlan& cell = plan[column];
    uint32_t dots = CellDots(cell, glyph_line);
    // The cursor fills all nine dots with the cell's foreground colour, even over a blanked cell.
    if (cursor_line && column + 1 == frame.cursor_column) dots = 0x1FF;
    DrawDots(out, dots, palette[cell.foreground], palette[cell.background]);
    out += kCellWidth * kBytesPerPixel;
  }
}

void SizeImage(RgbImage& image) {
  image.width = kScreenWidth;
  image.height = kScreenHeight;
  image.pixels.resize(static_cast<std::size_t>(kRowBytes) * kScreenHeight);
}

bool RowBlinks(const Frame& frame, int row) {
  for (int column = 1; column <= kColumns; ++column) {
    if (frame.Attr(column, row) & 0x80) return true;
  }
  return false;
}

}  // namespace

void RasteriseFrameInto(const Frame& frame, RgbImage& image) {
  SizeImage(image);
  const FrameLook look = LookOf(frame);
  LinePalettes palettes(frame);
  std::array<CellPlan, kColumns> plan;
  for (int y = 0; y < look.rows * look.cell_height; ++y) {
    const LinePalette& palette = palettes.At(y);
    // The plan made on a row's first line serves all its scan lines; the palette may still change
    // between them.
    if (y % look.cell_height == 0) PlanRow(frame, y / look.cell_height + 1, look.cell_height, plan);
    DrawLine(frame, look, y, palette, plan,
             image.pixels.data() + static_cast<std::size_t>(y) * kRowBytes);
  }
  // Lines below the last text row (a frame with fewer rows than the screen holds) stay black.
  std::fill(
      image.pixels.begin() + static_cast<std::ptrdiff_t>(look.rows * look.cell_height) * kRowBytes,
      image.pixels.end(), 0);
}

// What image_ currently shows, as the basis for the next comparison. Palettes are kept per scan
// line because a palette write can take effect partway down the screen.
struct IncrementalRaster::Shown {
  bool valid = false;
  FrameLook look;
  int cursor_column = 0;
  int cursor_row = 0;
  bool blink_on = true;
  std::array<uint8_t, kTextScreenBytes> cells{};
  std::array<LinePalette, kScreenHeight> palettes{};
};

IncrementalRaster::IncrementalRaster() : shown_(std::make_unique<Shown>()) {
  SizeImage(image_);
}

// Defined here, where Shown is a complete type, as destroying it requires.
IncrementalRaster::~IncrementalRaster() = default;

// Makes the next Draw repaint and report every line, whatever the frame holds.
void IncrementalRaster::Invalidate() {
  shown_->valid = false;
}

// Returns the set of scan lines repainted by this call. It refers to a member that the next Draw
// resets, so use or copy it before then.
const std::bitset<kScreenHeight>& IncrementalRaster::Draw(const Frame& frame) {
  Shown& shown = *shown_;
  const FrameLook look = LookOf(frame);
  // A different cell height or row count moves the text to other scan lines, so comparing row by
  // row would mean nothing.
  const bool all =
      !shown.valid || look.cell_height != shown.look.cell_height || look.rows != shown.look.rows;
  const bool cursor_moved =
      look.cursor_shown != shown.look.cursor_shown || frame.cursor_column != shown.cursor_column ||
      frame.cursor_row != shown.cursor_row || look.cursor_first != shown.look.cursor_first ||
      look.cursor_last != shown.look.cursor_last;
  changed_.reset();
  LinePalettes palettes(frame);
  std::array<CellPlan, kColumns> plan;
  for (int row = 1; row <= look.rows; ++row) {
    const std::size_t at = static_cast<std::size_t>(Frame::Offset(1, row));
    const bool cells_changed =
        all || std::memcmp(frame.cells.data() + at, shown.cells.data() + at, kColumns * 2) != 0;
    // Both the old and the new cursor row need painting: a move from row 3 to row 5 must erase the
    // one and draw the other.
    const bool cursor_here = (cursor_moved || frame.blink_on != shown.blink_on) &&
                             (row == frame.cursor_row || row == shown.cursor_row);
    // Looking for blinking cells in the new frame is enough, since a row whose attributes differ
    // is already repainted through cells_changed.
    const bool row_changed =
        cells_changed || cursor_here || (frame.blink_on != shown.blink_on && RowBlinks(frame, row));
    bool planned = false;
    for (int line = 0; line < look.cell_height; ++line) {
      const int y = (row - 1) * look.cell_height + line;
      const LinePalette& palette = palettes.At(y);
      // An unchanged row can still need some lines redrawn, when a palette fade or a mid-frame
      // write alters their colours. A skipped line's stored palette already equals the current
      // one, so the record stays true.
      if (!row_changed && palette == shown.palettes[y]) continue;
      if (!planned) {
        PlanRow(frame, row, look.cell_height, plan);
        planned = true;
      }
      DrawLine(frame, look, y, palette, plan,
               image_.pixels.data() + static_cast<std::size_t>(y) * kRowBytes);
      shown.palettes[y] = palette;
      changed_.set(static_cast<std::size_t>(y));
    }
  }
  // Lines below the text change only with the layout, so they are blackened and reported here and
  // left alone by later partial draws.
  if (all) {
    const int drawn_lines = look.rows * look.cell_height;
    std::fill(image_.pixels.begin() + static_cast<std::ptrdiff_t>(drawn_lines) * kRowBytes,
              image_.pixels.end(), 0);
    for (int y = drawn_lines; y < kScreenHeight; ++y) changed_.set(static_cast<std::size_t>(y));
  }
  // Recorded after the loop, which still compares against the old values.
  shown.valid = true;
  shown.look = look;
  shown.cursor_column = frame.cursor_column;
  shown.cursor_row = frame.cursor_row;
  shown.blink_on = frame.blink_on;
  shown.cells = frame.cells;
  return changed_;
}

RgbImage RasteriseFrame(const Frame& frame) {
  RgbImage image;
  RasteriseFrameInto(frame, image);
  return image;
}

// Errs towards true: a visible cursor counts even if its shape or position would draw nothing.
bool BlinkShows(const Frame& frame) {
  if (frame.cursor_visible) return true;
  const std::size_t shown_bytes =
      static_cast<std::size_t>(std::clamp(frame.rows, 0, kMaxRows)) * kColumns * 2;
  // Attributes sit at the odd offsets, after their characters.
  for (std::size_t at = 1; at < shown_bytes; at += 2) {
    if (frame.cells[at] & 0x80) return true;
  }
  return false;
}

// Time and keyboard flags are left out, as they do not affect the picture. A differing blink phase
// matters only if something blinks, and asking that of one frame is enough because by then the
// shown cells and cursor have compared equal.
bool LooksAlike(const Frame& a, const Frame& b) {
  const std::size_t shown_bytes =
      static_cast<std::size_t>(std::clamp(a.rows, 0, kMaxRows)) * kColumns * 2;
  return a.rows == b.rows && a.font_height == b.font_height &&
         a.cursor_visible == b.cursor_visible && a.cursor_column == b.cursor_column &&
         a.cursor_row == b.cursor_row && a.cursor_start == b.cursor_start &&
         a.cursor_end == b.cursor_end && a.dac_at_start == b.dac_at_start &&
         a.dac_writes == b.dac_writes &&
         std::memcmp(a.cells.data(), b.cells.data(), shown_bytes) == 0 &&
         (a.blink_on == b.blink_on || !BlinkShows(a));
}

}  // namespace vz
