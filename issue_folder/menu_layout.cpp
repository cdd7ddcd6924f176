#include "issue_folder/menu_layout.h"

#include <array>
#include <vector>

#include "formats/ansi_colours.h"

namespace vz {

namespace {

constexpr char kLeftHalf = '\xDD';   // ▌
constexpr char kRightHalf = '\xDE';  // ▐
constexpr char kShade = '\xB1';      // ▒
constexpr int kBarCells = 79;        // column 80 is drawn on its own, after a move

// The bar's colours.
constexpr uint8_t kOpening = 0x7F;    // bright white on light grey
constexpr uint8_t kLitBefore = 0x0F;  // bright white on black
constexpr uint8_t kItem = 0x70;       // black on light grey
constexpr uint8_t kLitAfter = 0x08;   // dark grey on black
constexpr uint8_t kLitShade = 0x07;   // light grey on black
constexpr uint8_t kAfterLit = 0x77;   // light grey on light grey
constexpr uint8_t kClosing = 0x78;    // dark grey on light grey

struct Cell {
  char ch = ' ';
  uint8_t attr = kItem;
};

// What the ANSI driver holds of the colour: bold, foreground and background, each PC 0-7.
struct Sgr {
  bool known = false;
  bool bold = false;
  int fg = 7;
  int bg = 0;
};

Sgr SgrOf(uint8_t attr) {
  return {true, (attr & 8) != 0, attr & 7, attr >> 4 & 7};
}

// The shortest sequence from `from` to `to`, its parameters in the order reset, bold,
// foreground, background. Only a reset turns bold off; an unknown state starts with one.
std::string SgrChange(const Sgr& from, const Sgr& to) {
  std::vector<std::string> params;
  Sgr base = from;
  if (!from.known || (from.bold && !to.bold)) {
    params.push_back("0");
    base = Sgr{true, false, 7, 0};
  }
  if (to.bold && !base.bold) params.push_back("1");
  if (to.fg != base.fg) params.push_back(std::to_string(30 + AnsiColourOfPc(to.fg)));
  if (to.bg != base.bg) params.push_back(std::to_string(40 + AnsiColourOfPc(to.bg)));
  if (params.empty()) return "";
  std::string out = "\x1b[";
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (i) out += ';';
    out += params[i];
  }
  out += 'm';
  return out;
}

int LastColumn(const BarItem& item) {
  return item.column + static_cast<int>(item.text.size()) - 1;
}

}  // namespace

int RuleBarColumn(const BarItem* previous) {
  return previous ? LastColumn(*previous) + 1 + kBarGap : kBarFirstItemColumn;
}

std::string BarStream(const BarItems& items, int lit) {
  std::array<Cell, kBarCells + 1> row{};  // columns 1-79
  row[1] = {kLeftHalf, kOpening};
  const int count = static_cast<int>(items.size());
  for (int k = 1; k <= count; ++k) {
    const BarItem& item = items[static_cast<std::size_t>(k - 1)];
    const std::string& shown = k == lit ? item.text : item.unlit;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      row[static_cast<std::size_t>(item.column) + i] = {shown[i], kItem};
    }
  }
  const BarItem& lit_item = items[static_cast<std::size_t>(lit - 1)];
  row[static_cast<std::size_t>(lit_item.column - 1)] = {kRightHalf, kLitBefore};
  const int after = LastColumn(lit_item) + 1;
  row[static_cast<std::size_t>(after)] = {kLeftHalf, kLitAfter};
  row[static_cast<std::size_t>(after + 1)] = {kShade, kLitShade};
  const int next = lit < count ? items[static_cast<std::size_t>(lit)].column : kBarCells + 1;
  for (int c = after + 2; c < next; ++c) row[static_cast<std::size_t>(c)] = {' ', kAfterLit};
  for (int c = 2; c <= kBarCells && row[static_cast<std::size_t>(c)].ch == ' '; ++c) {
    row[static_cast<std::size_t>(c)].attr = kOpening;
  }

  // From column 1 (a move of 255 to the left), cell by cell; then up a row (drawn on row 1 it
  // stays there) and to column 80 for the closing half block, on a black background meanwhile.
  std::string out = "\x1b[255D";
  Sgr sgr;
  auto set = [&](Sgr to) {
    out += SgrChange(sgr, to);
    sgr = to;
  };
  for (int c = 1; c <= kBarCells; ++c) {
    set(SgrOf(row[static_cast<std::size_t>(c)].attr));
    out += row[static_cast<std::size_t>(c)].ch;
    // The lit item's frame ends in the light grey of the gap after it, set even when the next
    // item follows at once.
    if (c == after + 1) set(SgrOf(kAfterLit));
  }
  set(Sgr{true, sgr.bold, sgr.fg, 0});
  out += "\x1b[A\x1b[79C";
  set(SgrOf(kClosing));
  out += kRightHalf;
  return out + "\x1b[0m";
}

int RuleTitleColumn(int length) {
  return kFormColumn + (kFormWidth - length) / 2;
}

IssueData::Entry LayOutTitle(int n, std::string title, int column, int highlight_cells) {
  IssueData::Entry e;
  const int length = static_cast<int>(title.size());
  e.row = static_cast<uint8_t>(kFirstItemRow - 1 + n);
  e.column = static_cast<uint8_t>(column ? column : RuleTitleColumn(length));
  const int before = e.column - kFormColumn;
  e.spaces_before = static_cast<uint8_t>(before);
  e.spaces_after = static_cast<uint8_t>(kFormWidth - before - length);
  e.highlight_after =
      static_cast<uint8_t>((highlight_cells ? highlight_cells : kHighlightCells) - before - length);
  e.title = std::move(title);
  return e;
}

}  // namespace vz
