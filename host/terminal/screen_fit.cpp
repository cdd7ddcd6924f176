/*
 * Fits a page of text rows onto a terminal that may be shorter than the page. The sizes given to
 * SetScreenSize and SetPageRows decide whether Notice has a cut to offer and how many parts the
 * page falls into. TakeKey spends a key on accepting that offer or on turning parts, or queues it
 * for TakeKeys. Cut then shrinks a TermScreen in place to what part_ selects, with CutMark's text
 * in the bottom row. A resize can leave part_ too high, so its readers clamp it to Parts() - 1.
 */
#include "host/terminal/screen_fit.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace vz {

namespace {
constexpr std::size_t kHeldKeys = 15;
constexpr uint8_t kMarkAttr = 0x70;  // black on light grey, as a status line

bool IsNextPart(PcKey key) {
  return key.character == ' ' || (key.character == 0 && key.scan == scan::kPgDn);
}
bool IsPartBefore(PcKey key) {
  return key.character == 0 && key.scan == scan::kPgUp;
}
}  // namespace

ScreenFit::ScreenFit(std::string screen, std::string otherwise)
    : screen_(std::move(screen)), otherwise_(std::move(otherwise)) {}

void ScreenFit::SetScreenSize(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  notice_shown_ = false;
}

void ScreenFit::SetPageRows(int rows) {
  // The same height again must change nothing, or the accepted cut and the part being read would
  // be lost.
  if (rows == page_rows_) return;
  page_rows_ = rows;
  cut_accepted_ = false;
  part_ = 0;
  notice_shown_ = false;
}

int ScreenFit::NeededRows() const {
  return cut_accepted_ ? std::min(page_rows_, kBaseRows) : page_rows_;
}

int ScreenFit::FewestRows() const {
  const int needed = NeededRows();
  // Only a need of exactly kBaseRows can be eased by a row, the case LeaveOutARow handles.
  return one_row_short_ && needed == kBaseRows ? needed - 1 : needed;
}

bool ScreenFit::MayShowCut() const {
  const int fewest = one_row_short_ ? kBaseRows - 1 : kBaseRows;
  return page_rows_ > kBaseRows && !cut_accepted_ && columns_ >= kPageColumns && rows_ >= fewest;
}

int ScreenFit::Parts() const {
  return (page_rows_ + PartRows() - 1) / PartRows();
}

// With 60 page rows and PartRows() at 24 there are three parts, starting at rows 1, 25 and 37: the
// last would start at 49 but is pulled back to stay full.
int ScreenFit::FirstRowOf(int part) const {
  // The last part ends with the page's last row, so it may go over rows the one before showed.
  return std::min(part * PartRows(), page_rows_ - PartRows()) + 1;
}

bool ScreenFit::TakeKey(PcKey key) {
  if (TooSmall()) {
    // The reader cannot see what the key would act on: it goes nowhere, unless it is the
    // answer to the offer of the page cut.
    if (!MayShowCut()) return false;
    cut_accepted_ = true;
    part_ = 0;
    notice_shown_ = false;
    return true;
  }
  // Pages of kBaseRows or fewer have no parts, so there Space and PgDn go to the queue like other
  // keys.
  if (page_rows_ > std::max(rows_, kBaseRows)) {
    // A resize may have left fewer parts than there were.
    const int part = std::min(part_, Parts() - 1);
    if (IsNextPart(key) && part + 1 < Parts()) {
      part_ = part + 1;
      return true;
    }
    if (IsPartBefore(key) && part > 0) {
      part_ = part - 1;
      return true;
    }
  }
  if (taken_.size() < kHeldKeys) taken_.push_back(key);
  // A key that turns no part, such as Space on the last one, brings the view back to the first
  // part, even when the queue is full and the key is dropped. True means the view changed.
  return std::exchange(part_, 0) != 0;
}

std::deque<PcKey> ScreenFit::TakeKeys() {
  return std::exchange(taken_, {});
}

std::string ScreenFit::CutMark() const {
  const int part = std::min(part_, Parts() - 1);
  const int first = FirstRowOf(part);
  std::string mark = "-- cut: rows " + std::to_string(first) + "-" +
                     std::to_string(first + PartRows() - 1) + " of " + std::to_string(page_rows_) +
                     " - ";
  if (part + 1 == Parts()) {
    mark += "PgUp goes back, other keys go on --";
  } else {
    mark += part + 2 == Parts() ? "Space/PgDn shows the rest" : "Space/PgDn shows more";
    mark += part > 0 ? ", PgUp goes back --" : " --";
  }
  return mark;
}

// Drops one row, never the first, the last or the visible cursor's. A row of identical cells is
// preferred, then one repeating the row above, and failing both row 2, or row 3 when the cursor is
// on 2.
void ScreenFit::LeaveOutARow(TermScreen& screen) const {
  const int cursor = screen.cursor_visible ? screen.cursor_row : 0;
  const auto row_is = [&](int row, auto&& same) {
    for (int column = 1; column <= kColumns; ++column) {
      if (!same(column, row)) return false;
    }
    return true;
  };
  const auto uniform = [&](int row) {
    return row_is(row, [&](int column, int r) { return screen.At(column, r) == screen.At(1, r); });
  };
  const auto repeats = [&](int row) {
    return row_is(
        row, [&](int column, int r) { return screen.At(column, r) == screen.At(column, r - 1); });
  };
  int left_out = cursor == 2 ? 3 : 2;
  for (const auto& carries_nothing :
       {std::function<bool(int)>(uniform), std::function<bool(int)>(repeats)}) {
    int found = 0;
    for (int row = 2; row < screen.rows && found == 0; ++row) {
      if (row != cursor && carries_nothing(row)) found = row;
    }
    if (found != 0) {
      left_out = found;
      break;
    }
  }
  for (int row = left_out; row < screen.rows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      screen.At(column, row) = screen.At(column, row + 1);
    }
  }
  --screen.rows;
  if (screen.cursor_row > left_out) --screen.cursor_row;
}

void ScreenFit::Cut(TermScreen& screen, ColourDepth depth) const {
  if (screen.rows <= rows_) return;
  if (screen.rows == rows_ + 1 && screen.rows <= kBaseRows) {
    LeaveOutARow(screen);
    return;
  }
  const int first = FirstRowOf(std::min(part_, Parts() - 1));
  const int shown = PartRows();
  // Copying in place is sound because the source row is never above the target, so no row is
  // overwritten before it is read.
  for (int row = 1; row <= shown; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      screen.At(column, row) = screen.At(column, first + row - 1);
    }
  }
  const std::string mark = CutMark().substr(0, kColumns);
  const int start = (kColumns - static_cast<int>(mark.size())) / 2;
  for (int column = 1; column <= kColumns; ++column) {
    const int at = column - 1 - start;
    const char c = at >= 0 && at < static_cast<int>(mark.size()) ? mark[at] : ' ';
    screen.At(column, rows_) = StandardCell(static_cast<char32_t>(c), kMarkAttr, depth);
  }
  screen.rows = rows_;
  // The reader's cursor shows only where its row does.
  screen.cursor_visible =
      screen.cursor_visible && screen.cursor_row >= first && screen.cursor_row < first + shown;
  // With first at 25, a cursor on page row 30 lands on screen row 6.
  if (screen.cursor_visible) screen.cursor_row -= first - 1;
}

std::string ScreenFit::Notice(bool synchronized) const {
  const std::string needed = "80x" + std::to_string(FewestRows());
  std::vector<std::string> lines = {
      "Vortzine needs an " + needed + " terminal - this one is " + std::to_string(columns_) + "x" +
          std::to_string(rows_),
      "Make " + screen_ + " at least " + needed + (otherwise_.empty() ? "" : ", " + otherwise_),
  };
  if (MayShowCut()) {
    lines.push_back("Any key shows this " + std::to_string(page_rows_) + "-line page cut to " +
                    std::to_string(rows_) + " rows; Ctrl-C quits");
  } else {
    lines.push_back("Until then keys do nothing; Ctrl-C quits");
  }
  std::string bytes = synchronized ? "\x1b[?2026h" : "";
  bytes += "\x1b[0m\x1b[2J\x1b[?25l";
  // Three lines on 10 rows start at row 4; on a single row the sum gives 0, so it is raised to 1.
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
