// Whether the magazine's page fits the screen it is shown on, and what happens while it does
// not: a centred notice says so and what to do about it, and the keys typed at it go nowhere,
// so that none of them acts on a page nobody saw. A tall page on a screen of 25 rows or more
// is shown cut once a key says so, a part at a time with a mark on the last row. Shared by
// the terminal and the door.
#pragma once

#include <algorithm>
#include <deque>
#include <string>

#include "host/terminal/terminal_cells.h"
#include "machine/pc_key.h"

namespace vz {

class ScreenFit {
 public:
  // `screen` names what the reader makes larger ("the terminal"); `otherwise` is what else
  // they can do about it, or empty.
  ScreenFit(std::string screen, std::string otherwise);

  // The screen's size changed (or became known): the notice is shown again if it is needed.
  void SetScreenSize(int columns, int rows);
  // The rows of the page shown now; a new height asks again before showing a tall page cut.
  void SetPageRows(int rows);

  // A 25-row page on a screen one row short is shown with one row left out (see
  // LeaveOutARow); a door caller's 80x24 terminal (most terminals' default) reads it so.
  void AllowOneRowShort(bool allow) { one_row_short_ = allow; }

  // The rows the page needs, and the fewest the screen may have for it.
  int NeededRows() const;
  int FewestRows() const;
  bool TooSmall() const { return columns_ < kPageColumns || rows_ < FewestRows(); }
  // A tall page on a screen of 25 rows or more may be shown cut once a key says so.
  bool MayShowCut() const;

  // A key from the reader; returns true when the page must be drawn again. While the notice
  // shows the magazine never sees the key (where the notice offers the page cut, the key is
  // that answer). In the cut view Space and PgDn show the next part and PgUp the one before;
  // any other key, and Space or PgDn on the last part, is the magazine's, and the view goes
  // back to the top for whatever the magazine shows next. The magazine's keys wait for
  // TakeKeys, 15 at most, as many as the BIOS ring holds.
  bool TakeKey(PcKey key);
  // The keys for the magazine taken since the last call.
  std::deque<PcKey> TakeKeys();

  // A page taller than the screen, as resolved, cut to the part shown: its rows, then the mark
  // on the screen's last row saying which rows these are and how to see the others. `depth`
  // is the colours the screen holds. A page that fits is left as it is.
  void Cut(TermScreen& screen, ColourDepth depth) const;
  // The mark on the last row of the part shown.
  std::string CutMark() const;

  // The notice, centred on a cleared screen with the cursor hidden. A terminal draws it as one
  // synchronized update; a BBS caller's terminal knows none.
  std::string Notice(bool synchronized) const;
  bool NoticeShown() const { return notice_shown_; }
  void SetNoticeShown(bool shown) { notice_shown_ = shown; }

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  int page_rows() const { return page_rows_; }

 private:
  static constexpr int kPageColumns = 80;

  // The page's rows each part shows (the screen's last row holds the mark), how many parts
  // there are, and the page row that part `part` begins with.
  int PartRows() const { return std::max(rows_ - 1, 1); }
  int Parts() const;
  int FirstRowOf(int part) const;
  // The page one row taller than the screen, without the row that carries least: the first
  // row of one glyph and colour, else one that repeats the row above, never the cursor's
  // row, the top row (the bars) or the bottom one (the marquee, the key hints).
  void LeaveOutARow(TermScreen& screen) const;

  std::string screen_;
  std::string otherwise_;
  int columns_ = 80;
  int rows_ = 25;
  int page_rows_ = 25;
  bool cut_accepted_ = false;
  bool one_row_short_ = false;
  int part_ = 0;  // of the page shown cut, 0 at the top
  bool notice_shown_ = false;
  std::deque<PcKey> taken_;
};

}  // namespace vz
