#include "host/terminal/cell_writer.h"

#include <algorithm>
#include <array>

#include "formats/ansi_bbs.h"
#include "formats/ansi_colours.h"
#include "formats/cp437.h"

namespace vz {

namespace {
constexpr std::string_view kBeginUpdate = "\x1b[?2026h";
constexpr std::string_view kEndUpdate = "\x1b[?2026l";

void AppendNumber(int n, std::string& out) {
  out += std::to_string(n);
}

// Colour that does not show on this cell: a space shows no foreground, a full block no
// background, so either may stay whatever the terminal has.
bool ForegroundShows(const TermCell& c) {
  return c.glyph != U' ';
}
bool BackgroundShows(const TermCell& c) {
  return c.glyph != U'\u2588';
}

void AppendColour(ColourDepth depth, uint32_t colour, bool background, std::string& out) {
  if (depth == ColourDepth::k16) {
    // 30-37 and 40-47; the bright foregrounds as 90-97.
    AppendNumber((background ? 40 : 30) + (colour >= 8 ? 60 : 0) + AnsiColourOfPc(colour), out);
    return;
  }
  out += background ? "48;" : "38;";
  if (depth == ColourDepth::k256) {
    out += "5;";
    AppendNumber(static_cast<int>(colour), out);
    return;
  }
  out += "2;";
  AppendNumber(static_cast<int>((colour >> 16) & 0xFF), out);
  out += ';';
  AppendNumber(static_cast<int>((colour >> 8) & 0xFF), out);
  out += ';';
  AppendNumber(static_cast<int>(colour & 0xFF), out);
}

// The Linux console takes 90-97 for bold as well, which 30-37 leave on: a dark foreground
// after a bright one turns bold off first.
void AppendForeground(ColourDepth depth, int64_t before, uint32_t colour, std::string& out) {
  if (depth == ColourDepth::k16 && colour < 8 && before >= 8) out += "22;";
  AppendColour(depth, colour, false, out);
}

std::size_t Utf8Size(char32_t cp) {
  return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
}

// Whether two cells look the same: what does not show on them may differ.
bool LooksAlike(const TermCell& a, const TermCell& b) {
  return a.glyph == b.glyph && (a.fg == b.fg || !ForegroundShows(a)) &&
         (a.bg == b.bg || !BackgroundShows(a));
}

// How far (0-255, each channel) a raster bar's colour may be from what a cell shows before the
// cell is sent again: the bar moves a line a frame, a 6-bit level (4 here) a row.
constexpr int kRasterLag = 16;

bool ColourNear(uint32_t a, uint32_t b) {
  for (int shift : {0, 8, 16}) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d > kRasterLag || d < -kRasterLag) return false;
  }
  return true;
}

constexpr uint8_t kClearedAttr = 0x07;  // what ESC[0;40m ESC[2J leaves on a BBS caller's screen
constexpr TermCell kClearedCell{U' ', kClearedAttr & 0x0F, 0};
}  // namespace

void CellWriter::AppendGlyph(char32_t glyph, std::string& out) const {
  if (encoding_ == GlyphEncoding::kUtf8) {
    AppendUtf8(out, glyph);
    return;
  }
  out += static_cast<char>(LineByteForCell(UnicodeToCp437(glyph).value_or('?')));
}

std::size_t CellWriter::GlyphSize(char32_t glyph) const {
  return encoding_ == GlyphEncoding::kUtf8 ? Utf8Size(glyph) : 1;
}

void CellWriter::SetGeometry(int origin_column, int origin_row, int terminal_columns) {
  if (origin_column != origin_column_ || origin_row != origin_row_ ||
      terminal_columns != terminal_columns_) {
    valid_ = false;
  }
  origin_column_ = origin_column;
  origin_row_ = origin_row;
  terminal_columns_ = terminal_columns;
}

bool CellWriter::ColoursMatch(const TermCell& cell) const {
  if (IsAnsiBbs(depth_)) return attr_ && BbsWanted(cell) == *attr_;
  return (!ForegroundShows(cell) || fg_ == cell.fg) && (!BackgroundShows(cell) || bg_ == cell.bg);
}

uint8_t CellWriter::BbsWanted(const TermCell& cell) const {
  uint8_t want = BbsAttribute(cell);
  if (!attr_) return want;
  // What does not show may stay as it is: bit 7 goes with the foreground when it blinks, with
  // the background when it brightens it.
  const uint8_t bit7_with_fg = depth_ == ColourDepth::kAnsiBbs ? 0x80 : 0x00;
  uint8_t keep = 0;
  if (!ForegroundShows(cell)) keep |= 0x0F | bit7_with_fg;
  if (!BackgroundShows(cell)) keep |= 0x70 | (0x80 & ~bit7_with_fg);
  return static_cast<uint8_t>((want & ~keep) | (*attr_ & keep));
}

void CellWriter::SetBbsColours(const TermCell& cell, std::string& out) {
  const uint8_t want = BbsWanted(cell);
  // Black is sent, never left to the caller's default background (white on a light theme).
  AppendRendition(attr_, want, out, BlackBackground::kExplicit);
  attr_ = want;
}

void CellWriter::SetColours(const TermCell& cell, std::string& out) {
  if (IsAnsiBbs(depth_)) {
    SetBbsColours(cell, out);
    return;
  }
  const bool fg = ForegroundShows(cell) && fg_ != cell.fg;
  const bool bg = BackgroundShows(cell) && bg_ != cell.bg;
  if (!fg && !bg) return;
  out += "\x1b[";
  if (fg) AppendForeground(depth_, fg_, cell.fg, out);
  if (fg && bg) out += ';';
  if (bg) AppendColour(depth_, cell.bg, true, out);
  out += 'm';
  if (fg) fg_ = cell.fg;
  if (bg) bg_ = cell.bg;
}

bool CellWriter::MayLag(const TermCell& shown, const TermCell& wanted, const TermCell& before,
                        bool raster_sampled) const {
  return raster_sampled && depth_ == ColourDepth::kTrueColour && wanted != before &&
         shown.glyph == wanted.glyph &&
         (!ForegroundShows(wanted) || ColourNear(shown.fg, wanted.fg)) &&
         (!BackgroundShows(wanted) || ColourNear(shown.bg, wanted.bg));
}

void CellWriter::PutCell(int column, const TermCell& cell, std::string& out) {
  SetColours(cell, out);
  AppendGlyph(cell.glyph, out);
  // After the terminal's last column the cursor waits to wrap: where it is is not certain.
  at_column_ = origin_column_ + column >= terminal_columns_ ? -1 : column + 1;
}

void CellWriter::MoveTo(int column, int row, const TermScreen& next, std::string& out) {
  if (at_row_ == row && at_column_ == column) return;
  if (at_row_ == row && at_column_ > 0 && at_column_ < column) {
    // Going right along the row: rewrite the cells between when that is shorter and their
    // colours are already set, otherwise step forward.
    const int gap = column - at_column_;
    const std::size_t step = gap == 1 ? 3 : 3 + std::to_string(gap).size();
    std::size_t rewrite = 0;
    for (int c = at_column_; c < column && rewrite <= step; ++c) {
      const TermCell& cell = next.At(c, row);
      rewrite = ColoursMatch(cell) ? rewrite + GlyphSize(cell.glyph) : step + 1;
    }
    if (rewrite < step) {
      for (int c = at_column_; c < column; ++c) AppendGlyph(next.At(c, row).glyph, out);
    } else {
      out += "\x1b[";
      if (gap > 1) AppendNumber(gap, out);
      out += 'C';
    }
    at_column_ = column;
    return;
  }
  out += "\x1b[";
  AppendNumber(origin_row_ + row, out);
  if (origin_column_ + column > 1) {
    out += ';';
    AppendNumber(origin_column_ + column, out);
  }
  out += 'H';
  at_column_ = column;
  at_row_ = row;
}

void CellWriter::Clear(std::string& out) {
  // A BBS caller's screen is cleared in black, not the terminal's default background.
  out += IsAnsiBbs(depth_) ? "\x1b[0;40m\x1b[2J" : "\x1b[0m\x1b[2J";
  fg_ = bg_ = -1;
  attr_.reset();
  at_column_ = at_row_ = -1;
  cursor_shown_ = cursor_style_ = -1;
  if (!IsAnsiBbs(depth_)) return;
  // Cleared in black, the blank cells need not be drawn.
  attr_ = kClearedAttr;
  shown_.cells.fill(kClearedCell);
}

void CellWriter::Render(const TermScreen& next, std::string& out) {
  const bool bbs = IsAnsiBbs(depth_);
  const std::size_t start = out.size();
  if (!bbs) out += kBeginUpdate;
  const std::size_t body = out.size();
  if (valid_ && next.rows != shown_.rows) valid_ = false;
  const bool draw_all = !valid_ && !bbs;
  if (!valid_) Clear(out);
  behind_ = false;
  for (int row = 1; row <= next.rows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const TermCell& cell = next.At(column, row);
      const TermCell& shown = shown_.At(column, row);
      if (!draw_all && (bbs ? LooksAlike(shown, cell) : shown == cell)) continue;
      if (!draw_all && MayLag(shown, cell, wanted_.At(column, row), next.raster_sampled)) {
        behind_ = true;
        continue;
      }
      MoveTo(column, row, next, out);
      shown_.At(column, row) = cell;
      if (last_cell_scrolls_ && column == kColumns && row == next.rows) {
        // Erasing fills the cell in the colours set without moving the cursor or scrolling.
        SetColours(TermCell{U' ', cell.fg, cell.bg}, out);
        out += "\x1b[K";
        continue;
      }
      PutCell(column, cell, out);
    }
  }
  shown_.rows = next.rows;
  wanted_.cells = next.cells;
  valid_ = true;
  if (next.cursor_visible) {
    // Where the drawing left the terminal's cursor is known (or a move is made known): a cursor
    // shown again after drawing while it was hidden comes back to its place too.
    MoveTo(next.cursor_column, next.cursor_row, next, out);
    if (!bbs && next.cursor_style > 0 && cursor_style_ != next.cursor_style) {
      out += "\x1b[";
      AppendNumber(next.cursor_style, out);
      out += " q";
      cursor_style_ = next.cursor_style;
      cursor_style_sent_ = true;
    }
    if (cursor_shown_ != 1) out += "\x1b[?25h";
    cursor_shown_ = 1;
  } else if (cursor_shown_ != 0) {
    out += "\x1b[?25l";
    cursor_shown_ = 0;
  }
  shown_.cursor_column = next.cursor_column;
  shown_.cursor_row = next.cursor_row;
  if (out.size() == body) {
    out.resize(start);
  } else if (!bbs) {
    out += kEndUpdate;
  }
}

std::string NormalScreenText(const Frame& frame, const Dac& dac, ColourDepth depth, bool ctrl_break,
                             int terminal_columns) {
  Frame last = frame;
  last.dac_at_start = dac;
  last.dac_writes.clear();
  last.blink_on = true;
  TermScreen screen;
  ResolveFrame(last, depth, screen);
  const uint32_t black = depth == ColourDepth::k256 ? Nearest256(0) : 0;
  // A row wider than the terminal would wrap onto the next: it is cut where the terminal ends.
  const int columns = std::clamp(terminal_columns, 0, kColumns);
  // Where each row's last cell that shows anything stands, 0 for a blank row.
  std::array<int, kMaxRows + 1> ends{};
  int last_row = 0;
  for (int row = 1; row <= frame.rows; ++row) {
    int end = columns;
    while (end > 0 && screen.At(end, row).glyph == U' ' && screen.At(end, row).bg == black) --end;
    ends[row] = end;
    if (end > 0) last_row = row;
  }
  std::string out;
  for (int row = 1; row <= last_row; ++row) {
    int64_t fg = -1, bg = -1;
    for (int column = 1; column <= ends[row]; ++column) {
      const TermCell& cell = screen.At(column, row);
      if (cell.fg != fg || cell.bg != bg) {
        out += "\x1b[";
        AppendForeground(depth, fg, cell.fg, out);
        // Black is the terminal's own background, whatever colour its theme gives that.
        if (cell.bg == black) {
          out += ";49";
        } else {
          out += ';';
          AppendColour(depth, cell.bg, true, out);
        }
        out += 'm';
        fg = cell.fg;
        bg = cell.bg;
      }
      AppendUtf8(out, cell.glyph);
    }
    out += ends[row] > 0 ? "\x1b[0m\r\n" : "\r\n";
  }
  if (ctrl_break) out += "^C\r\n";
  return out;
}

}  // namespace vz
