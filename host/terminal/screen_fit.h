// Whether the magazine's page fits the screen it is shown on, and what happens while it does
// not: a centred notice says so, the reader's keys wait behind it, and a tall page on a screen
// of 25 rows or more is shown cut once a key says so. Shared by the terminal and the door.
#pragma once

#include <deque>
#include <string>
#include <utility>

#include "machine/pc_key.h"

namespace vz {

class ScreenFit {
 public:
  // `advice` is the notice's second line: what the reader can do about it.
  explicit ScreenFit(std::string advice) : advice_(std::move(advice)) {}

  // The screen's size changed (or became known): the notice is shown again if it is needed.
  void SetScreenSize(int columns, int rows);
  // The rows of the page shown now; a new height asks again before showing a tall page cut.
  void SetPageRows(int rows);

  // The rows the screen needs for what it is asked to show.
  int NeededRows() const;
  bool TooSmall() const { return columns_ < kPageColumns || rows_ < NeededRows(); }
  // A tall page on a screen of 25 rows or more may be shown cut once a key says so.
  bool MayShowCut() const;

  // A key from the reader. While the notice offers to show the page cut, the key is that
  // answer and the magazine never sees it (returns true: the page must be drawn again);
  // otherwise it waits for TakeKeys, 15 at most, as many as the BIOS ring holds.
  bool TakeKey(PcKey key);
  // The keys for the magazine: none while the page does not fit, then every key held.
  std::deque<PcKey> TakeKeys();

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

  std::string advice_;
  int columns_ = 80;
  int rows_ = 25;
  int page_rows_ = 25;
  bool cut_accepted_ = false;
  bool notice_shown_ = false;
  std::deque<PcKey> held_;
};

}  // namespace vz
