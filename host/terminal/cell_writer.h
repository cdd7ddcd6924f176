// Turns what the terminal shows into what it should show with as few bytes as it can: only
// changed cells, no repeated SGR, short cursor moves, one synchronized update per frame. With the
// ANSI-BBS depths it speaks to a BBS caller instead: colours in the DOS form, glyphs as code
// page 437 bytes or UTF-8, nothing a DOS ANSI driver would show as text.
#pragma once

#include <optional>
#include <string>

#include "host/terminal/terminal_cells.h"

namespace vz {

// How glyphs go to the far end.
enum class GlyphEncoding { kUtf8, kCp437 };

class CellWriter {
 public:
  explicit CellWriter(ColourDepth depth, GlyphEncoding encoding = GlyphEncoding::kUtf8)
      : depth_(depth), encoding_(encoding) {}

  // Where the emulated screen's top-left cell sits (0-based) and how wide the terminal is.
  void SetGeometry(int origin_column, int origin_row, int terminal_columns);
  // The terminal's contents are unknown (start, resize, resume): the next Render clears the
  // screen and draws every cell.
  void Invalidate() { valid_ = false; }
  // Appends the bytes that bring the terminal from what it shows to `next`; appends nothing
  // when nothing changed.
  void Render(const TermScreen& next, std::string& out);

  // The far end scrolls when its bottom-right cell is written (it wraps at once, as DOS does):
  // that cell is then filled by erasing to the end of its row, in its colours, without a glyph.
  void SetLastCellScrolls(bool scrolls) { last_cell_scrolls_ = scrolls; }

  ColourDepth depth() const { return depth_; }
  GlyphEncoding encoding() const { return encoding_; }
  // Whether some cell of a raster bar shows a colour near, but not at, the one last asked for:
  // the same screen drawn again sends the exact colours.
  bool Behind() const { return behind_; }
  // Whether the cursor's shape was ever set: only then does the terminal need it put back.
  bool CursorStyleSent() const { return cursor_style_sent_; }

 private:
  void MoveTo(int column, int row, const TermScreen& next, std::string& out);
  // Whether the colours already set show the cell as it should look.
  bool ColoursMatch(const TermCell& cell) const;
  void SetColours(const TermCell& cell, std::string& out);
  void SetBbsColours(const TermCell& cell, std::string& out);
  // The attribute a cell needs, keeping what does not show on it as the far end has it.
  uint8_t BbsWanted(const TermCell& cell) const;
  // Whether a cell may keep its look a while longer: a 24-bit raster bar's colour that moved
  // less than the eye tells from one frame to the next, and is still moving.
  bool MayLag(const TermCell& shown, const TermCell& wanted, const TermCell& before,
              bool raster_sampled) const;
  void PutCell(int column, const TermCell& cell, std::string& out);
  void AppendGlyph(char32_t glyph, std::string& out) const;
  std::size_t GlyphSize(char32_t glyph) const;
  void Clear(std::string& out);

  ColourDepth depth_ = ColourDepth::kTrueColour;
  GlyphEncoding encoding_ = GlyphEncoding::kUtf8;
  bool last_cell_scrolls_ = false;
  TermScreen shown_{};
  TermScreen wanted_{};  // the screen the last Render was asked for
  bool behind_ = false;
  bool valid_ = false;
  int origin_column_ = 0;
  int origin_row_ = 0;
  int terminal_columns_ = kColumns;
  // What the terminal is known to be doing; -1 where it is not known.
  int at_column_ = -1;  // emulated screen coordinates, 1-based
  int at_row_ = -1;
  int64_t fg_ = -1;
  int64_t bg_ = -1;
  std::optional<uint8_t> attr_;  // ANSI-BBS: the far end's attribute
  int cursor_shown_ = -1;        // 0 hidden, 1 shown
  int cursor_style_ = -1;
  bool cursor_style_sent_ = false;
};

// The bytes that print `frame` through `dac` onto the normal screen after the program ends: the
// whole screen, trailing blank rows and each row's trailing blanks left out, black backgrounds
// as the terminal's own, CR LF after each row, each row cut to the terminal's width. After a
// Ctrl-Break (the frame is the screen as it was before the break) the caret and C follow on a
// line of their own.
std::string NormalScreenText(const Frame& frame, const Dac& dac, ColourDepth depth, bool ctrl_break,
                             int terminal_columns = kColumns);

}  // namespace vz
