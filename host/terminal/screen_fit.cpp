/*
 * Compares the screen's size with the page's and holds the reader's keys while the page does not
 * fit. A new screen size or page height unmarks the notice, so the caller can tell that it is due
 * again. Notice just builds the bytes: the caller sends them and sets the mark.
 */
#include "host/terminal/screen_fit.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace vz {

namespace {
constexpr int kBaseRows = 25;
constexpr std::size_t kHeldKeys = 15;
}  // namespace

void ScreenFit::SetScreenSize(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  notice_shown_ = false;
}

void ScreenFit::SetPageRows(int rows) {
  if (rows == page_rows_) return;
  page_rows_ = rows;
  // A yes to cutting one page does not carry over to a page of another height.
  cut_accepted_ = false;
  notice_shown_ = false;
}

int ScreenFit::NeededRows() const {
  // Once the cut is accepted a 50-row page needs 25 rows, so a screen of 30 is no longer too
  // small.
  return cut_accepted_ ? std::min(page_rows_, kBaseRows) : page_rows_;
}

bool ScreenFit::MayShowCut() const {
  return page_rows_ > kBaseRows && !cut_accepted_ && columns_ >= kPageColumns && rows_ >= kBaseRows;
}

bool ScreenFit::TakeKey(PcKey key) {
  if (TooSmall() && MayShowCut()) {
    cut_accepted_ = true;
    notice_shown_ = false;
    return true;
  }
  // With 15 keys waiting, a further one is dropped.
  if (held_.size() < kHeldKeys) held_.push_back(key);
  return false;
}

std::deque<PcKey> ScreenFit::TakeKeys() {
  // While the notice is up the magazine is hidden, so its keys wait until it shows again.
  if (TooSmall()) return {};
  return std::exchange(held_, {});
}

std::string ScreenFit::Notice(bool synchronized) const {
  std::vector<std::string> lines = {
      "Vortzine needs an 80x" + std::to_string(NeededRows()) + " terminal - this one is " +
          std::to_string(columns_) + "x" + std::to_string(rows_),
      advice_,
  };
  if (MayShowCut()) {
    lines.push_back("Any key shows this " + std::to_string(page_rows_) + "-line page cut to " +
                    std::to_string(rows_) + " rows");
  }
  std::string bytes = synchronized ? "\x1b[?2026h" : "";
  bytes += "\x1b[0m\x1b[2J\x1b[?25l";
  // Two lines on 24 rows start at row (24 - 2) / 2 + 1 = 12.
  const int first_row = std::max(1, (rows_ - static_cast<int>(lines.size())) / 2 + 1);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int row = first_row + static_cast<int>(i);
    if (row > rows_) break;
    const std::string shown = lines[i].substr(0, static_cast<std::size_t>(std::max(columns_, 0)));
    const int column = (columns_ - static_cast<int>(shown.size())) / 2 + 1;
    bytes += "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H" + shown;
  }
  if (synchronized) bytes += "\x1b[?2026l";
  return bytes;
}

}  // namespace vz
