// The rules that lay an issue's texts out on the screen: the menu bar's ANSI byte streams (one
// for each item lit) made from its items, and each title's place in its section box. An issue may
// place an item itself (a bar column, a title column, a highlight width); everything else follows
// the rules.
#pragma once

#include <string>
#include <vector>

#include "issue_folder/issue_tables.h"

namespace vz {

// ---------------------------------------------------------------- the main menu bar

// The bar fills row 1: the opening half block in column 1, the items, the closing half block in
// column 80. The lit item has a bright half block before it and a dark half block and a shade
// after it, so two items stand at least two cells apart and the last ends by column 77.
inline constexpr int kBarFirstItemColumn = 4;  // where the first item starts by the rule
inline constexpr int kBarGap = 3;              // the cells between two items by the rule
inline constexpr int kBarMinGap = 2;
inline constexpr int kBarLowestColumn = 3;  // the lit first item's half block needs column 2
inline constexpr int kBarLastColumn = 77;   // the last cell an item may use

struct BarItem {
  std::string text;   // code page 437, as it shows on the bar
  std::string unlit;  // as it shows while another item is lit: the text itself, by the rule
  int column = 0;     // where it starts; 0 until placed
};
using BarItems = std::vector<BarItem>;  // the sections' items, then Exit's

// The column the rule gives each item after `previous` (the first: kBarFirstItemColumn).
int RuleBarColumn(const BarItem* previous);

// The bar with item `lit` (from 1) highlighted: 79 cells, then the closing half block in column 80,
// as ANSI byte streams the pipe writer passes on unchanged. The cells before the first glyph
// are bright white on light grey, the items black on light grey, the gap after the lit item
// light grey (set even when the gap is empty); each colour is set by the shortest sequence from
// the one before it.
std::string BarStream(const BarItems& items, int lit);

// ---------------------------------------------------------------- the section boxes

inline constexpr int kFormColumn = 12;      // the full-width and highlighted forms start here
inline constexpr int kFormWidth = 61;       // the full-width form: columns 12 to 72
inline constexpr int kHighlightCells = 59;  // the highlight by the rule: columns 12 to 70
inline constexpr int kFirstItemRow = 10;    // item n stands on row 9 + n
// The box grows on row 8 with the items and a row above and below them inside; its bottom edge
// must leave the backdrop's rule on row 24 and the marquee line alone.
inline constexpr int kMaxSectionItems = 12;
// The longest title the rule places: centred in the 61 cells, it must end under the highlight.
inline constexpr int kMaxTitleLength = 58;

// The column that centres a title of `length` characters in the full-width form (the odd cell
// goes after it).
int RuleTitleColumn(int length);

// Item n (1-based) of a section: its row, its column (`column`, or the rule's when 0) and the
// spaces of its two forms for a highlight of `highlight_cells` (or the rule's when 0). The
// caller has checked that the title fits.
IssueData::Entry LayOutTitle(int n, std::string title, int column, int highlight_cells);

// ---------------------------------------------------------------- the credits

// The exit page writes each line with a line end: the 24th leaves the cursor on row 25 and the
// screen does not scroll; a line of 80 cells would wrap before its own line end.
inline constexpr std::size_t kMaxCreditLines = 24;
inline constexpr int kCreditCells = 79;

}  // namespace vz
