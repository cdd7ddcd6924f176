// draw_pictures: draws the magazine's seven pictures as .BIN cell files with SAUCE records.
//   draw_pictures OUTPUT_DIRECTORY
// Run by hand when the art changes; the build only compiles the .BIN files it wrote (and
// which an artist may just as well touch up in an ANSI editor instead).
//
// The art is made of a block-letter font drawn at half-cell resolution (every cell holds two
// square-ish pixels, top and bottom, shown with the half blocks), shaded per row with the
// shade blocks, plus ornaments and texts placed cell by cell.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "formats/cp437.h"
#include "formats/sauce.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Code page 437 from the UTF-8 literals below.

uint8_t ToCp437(char32_t cp) {
  if (cp >= 32 && cp < 127) return static_cast<uint8_t>(cp);
  for (int b = 128; b < 256; ++b)
    if (vz::Cp437ToUnicode(static_cast<uint8_t>(b)) == cp) return static_cast<uint8_t>(b);
  return '?';
}

std::vector<uint8_t> Cp(std::string_view utf8) {
  std::vector<uint8_t> out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<uint8_t>(utf8[i]);
    char32_t cp = b;
    int extra = 0;
    if (b >= 0xF0) {
      cp = b & 0x07;
      extra = 3;
    } else if (b >= 0xE0) {
      cp = b & 0x0F;
      extra = 2;
    } else if (b >= 0xC0) {
      cp = b & 0x1F;
      extra = 1;
    }
    for (int k = 1; k <= extra; ++k) cp = cp << 6 | (static_cast<uint8_t>(utf8[i + k]) & 0x3F);
    out.push_back(ToCp437(cp));
    i += 1 + extra;
  }
  return out;
}

constexpr uint8_t kLight = 176, kMedium = 177, kDark = 178, kFull = 219, kLower = 220,
                  kLeftHalf = 221, kRightHalf = 222, kUpper = 223, kSquare = 254, kDot = 250;

constexpr uint8_t Attr(int fg, int bg = 0) {
  return static_cast<uint8_t>(fg | (bg & 7) << 4);
}

// ---------------------------------------------------------------------------------------------
// The canvas: 80 columns, 1-based positions as on the screen.

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 7;
};

class Canvas {
 public:
  explicit Canvas(int rows) : rows_(rows), cells_(static_cast<std::size_t>(80 * rows)) {}
  int rows() const { return rows_; }
  bool Inside(int x, int y) const { return x >= 1 && x <= 80 && y >= 1 && y <= rows_; }
  Cell& At(int x, int y) { return cells_[static_cast<std::size_t>((y - 1) * 80 + x - 1)]; }
  Cell Get(int x, int y) const {
    return Inside(x, y) ? cells_[static_cast<std::size_t>((y - 1) * 80 + x - 1)] : Cell{};
  }
  void Put(int x, int y, uint8_t ch, uint8_t attr) {
    if (Inside(x, y)) At(x, y) = Cell{ch, attr};
  }
  // Text with colour changes: "|" and a hex digit sets the foreground (background black),
  // "|" "|" is a bar. Returns the column after the text.
  int Write(int x, int y, std::string_view utf8, uint8_t attr) {
    const auto bytes = Cp(utf8);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '|' && i + 1 < bytes.size() && bytes[i + 1] != '|') {
        attr = Attr(Hex(bytes[++i]), attr >> 4);
        continue;
      }
      if (bytes[i] == '|') ++i;
      Put(x++, y, bytes[i], attr);
    }
    return x;
  }
  static int VisibleLength(std::string_view utf8) {
    const auto bytes = Cp(utf8);
    int n = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '|') ++i;
      ++n;
    }
    return n;
  }
  void Centre(int y, std::string_view utf8, uint8_t attr, int left = 1, int right = 80) {
    Write(left + (right - left + 1 - VisibleLength(utf8)) / 2, y, utf8, attr);
  }
  void Fill(int x1, int y1, int x2, int y2, uint8_t ch, uint8_t attr) {
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) Put(x, y, ch, attr);
  }
  std::string Bytes() const {
    std::string out;
    for (const Cell& c : cells_) {
      out += static_cast<char>(c.ch);
      out += static_cast<char>(c.attr);
    }
    return out;
  }

 private:
  static int Hex(uint8_t c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }
  int rows_ = 25;
  std::vector<Cell> cells_;
};

// ---------------------------------------------------------------------------------------------
// The block font: 10 pixels tall, strokes two pixels wide; '#' is ink.

using Glyph = std::vector<std::string>;

const std::map<char, Glyph>& Font() {
  static const std::map<char, Glyph> font = {
      {'A',
       {".#####.", "#######", "##...##", "##...##", "#######", "#######", "##...##", "##...##",
        "##...##", "##...##"}},
      {'B',
       {"######.", "#######", "##...##", "##..##.", "######.", "#######", "##...##", "##...##",
        "#######", "######."}},
      {'C',
       {".######", "#######", "##.....", "##.....", "##.....", "##.....", "##.....", "##.....",
        "#######", ".######"}},
      {'D',
       {"######.", "#######", "##...##", "##...##", "##...##", "##...##", "##...##", "##...##",
        "#######", "######."}},
      {'E',
       {"#######", "#######", "##.....", "##.....", "######.", "######.", "##.....", "##.....",
        "#######", "#######"}},
      {'F',
       {"#######", "#######", "##.....", "##.....", "######.", "######.", "##.....", "##.....",
        "##.....", "##....."}},
      {'G',
       {".######", "#######", "##.....", "##.....", "##..###", "##..###", "##...##", "##...##",
        "#######", ".#####."}},
      {'H',
       {"##...##", "##...##", "##...##", "##...##", "#######", "#######", "##...##", "##...##",
        "##...##", "##...##"}},
      {'I', {"##", "##", "##", "##", "##", "##", "##", "##", "##", "##"}},
      {'J',
       {".....##", ".....##", ".....##", ".....##", ".....##", ".....##", "##...##", "##...##",
        "#######", ".#####."}},
      {'K',
       {"##...##", "##..##.", "##.##..", "####...", "###....", "####...", "##.##..", "##..##.",
        "##...##", "##...##"}},
      {'L',
       {"##.....", "##.....", "##.....", "##.....", "##.....", "##.....", "##.....", "##.....",
        "#######", "#######"}},
      {'M',
       {"##...##", "###.###", "#######", "##.#.##", "##...##", "##...##", "##...##", "##...##",
        "##...##", "##...##"}},
      {'N',
       {"##...##", "###..##", "###..##", "####.##", "##.####", "##.####", "##..###", "##..###",
        "##...##", "##...##"}},
      {'O',
       {".#####.", "#######", "##...##", "##...##", "##...##", "##...##", "##...##", "##...##",
        "#######", ".#####."}},
      {'P',
       {"######.", "#######", "##...##", "##...##", "#######", "######.", "##.....", "##.....",
        "##.....", "##....."}},
      {'Q',
       {".#####.", "#######", "##...##", "##...##", "##...##", "##...##", "##...##", "##.#.##",
        "#######", ".####.#"}},
      {'R',
       {"######.", "#######", "##...##", "##...##", "######.", "######.", "##..##.", "##...##",
        "##...##", "##...##"}},
      {'S',
       {".######", "#######", "##.....", "##.....", "######.", ".######", ".....##", ".....##",
        "#######", "######."}},
      {'T',
       {"######", "######", "..##..", "..##..", "..##..", "..##..", "..##..", "..##..", "..##..",
        "..##.."}},
      {'U',
       {"##...##", "##...##", "##...##", "##...##", "##...##", "##...##", "##...##", "##...##",
        "#######", ".#####."}},
      {'V',
       {"##...##", "##...##", "##...##", "##...##", "##...##", "##...##", "###.###", ".#####.",
        "..###..", "...#..."}},
      {'W',
       {"##...##", "##...##", "##...##", "##...##", "##...##", "##...##", "##.#.##", "#######",
        "#######", ".##.##."}},
      {'X',
       {"##...##", "##...##", ".##.##.", "..###..", "..###..", "..###..", "..###..", ".##.##.",
        "##...##", "##...##"}},
      {'Y',
       {"##...##", "##...##", "##...##", "###.###", ".#####.", "..###..", "..###..", "..###..",
        "..###..", "..###.."}},
      {'Z',
       {"#######", "#######", ".....##", "....##.", "...##..", "..##...", ".##....", "##.....",
        "#######", "#######"}},
      {'0',
       {".#####.", "#######", "##...##", "##..###", "##.#.##", "##.#.##", "###..##", "##...##",
        "#######", ".#####."}},
      {'1', {"..##", ".###", "####", "..##", "..##", "..##", "..##", "..##", "..##", "..##"}},
      {'4',
       {"##...##", "##...##", "##...##", "##...##", "#######", "#######", ".....##", ".....##",
        ".....##", ".....##"}},
      {'9',
       {".#####.", "#######", "##...##", "##...##", "#######", ".######", ".....##", ".....##",
        "######.", "#####.."}},
      {'5',
       {"#######", "#######", "##.....", "##.....", "######.", "#######", ".....##", ".....##",
        "#######", "######."}},
      {'.', {"..", "..", "..", "..", "..", "..", "..", "..", "##", "##"}},
      {'-', {"....", "....", "....", "....", "####", "####", "....", "....", "....", "...."}},
      {'!', {"##", "##", "##", "##", "##", "##", "..", "..", "##", "##"}},
      {' ', {"...", "...", "...", "...", "...", "...", "...", "...", "...", "..."}},
  };
  return font;
}

int InkInColumn(const Glyph& g, std::size_t x) {
  int n = 0;
  for (const auto& row : g) n += row[x] == '#';
  return n;
}

// Makes a glyph `extra` pixels wider by repeating its thinnest inner columns (the counters),
// so the strokes keep their width.
Glyph Widen(Glyph g, int extra) {
  const std::size_t w = g[0].size();
  if (w < 4) return g;
  int least = 99;
  for (std::size_t x = 1; x + 1 < w; ++x) least = std::min(least, InkInColumn(g, x));
  std::vector<std::size_t> thin;
  for (std::size_t x = 1; x + 1 < w; ++x)
    if (InkInColumn(g, x) == least) thin.push_back(x);
  // Columns to repeat, alternating from the outside in on both sides for symmetry.
  std::vector<std::size_t> order;
  for (std::size_t i = 0, j = thin.size(); i < j; ++i) {
    order.push_back(thin[i]);
    if (i != j - 1) order.push_back(thin[--j]);
  }
  std::vector<int> copies(w, 1);
  for (int k = 0; k < extra; ++k) ++copies[order[static_cast<std::size_t>(k) % order.size()]];
  for (auto& row : g) {
    std::string wide;
    for (std::size_t x = 0; x < w; ++x) wide.append(static_cast<std::size_t>(copies[x]), row[x]);
    row = wide;
  }
  return g;
}

// Makes a glyph `extra` pixels taller by repeating rows that equal the row below them (the
// straight parts of the strokes), spread over the height.
Glyph Stretch(const Glyph& g, int extra) {
  std::vector<std::size_t> straight;
  for (std::size_t y = 1; y + 2 < g.size(); ++y)
    if (g[y] == g[y + 1]) straight.push_back(y);
  if (straight.empty())
    for (std::size_t y = 2; y + 2 < g.size(); ++y) straight.push_back(y);
  std::vector<int> copies(g.size(), 1);
  for (int k = 0; k < extra; ++k) {
    // Evenly over the straight rows, then round again.
    const std::size_t n = straight.size(), round = static_cast<std::size_t>(k) / n;
    const std::size_t left = std::min<std::size_t>(n, static_cast<std::size_t>(extra) - round * n);
    const std::size_t pick = (static_cast<std::size_t>(k) % n) * n / left % n;
    ++copies[straight[pick]];
  }
  Glyph out;
  for (std::size_t y = 0; y < g.size(); ++y)
    for (int c = 0; c < copies[y]; ++c) out.push_back(g[y]);
  return out;
}

// ---------------------------------------------------------------------------------------------
// Logos: text in the block font, rendered with half blocks, a drop shadow and shading by row.

struct RowStyle {
  uint8_t ch = kFull;       // a cell whose two pixels are both ink
  uint8_t attr = Attr(15);  //   and its colours
  uint8_t edge_ch = kFull;  // the same at the left edge of a stroke (the lit side)
  uint8_t edge_attr = Attr(15);
  uint8_t half = 15;  // the colour of half-block cells on this row
};

struct LogoStyle {
  int widen = 0;               // extra pixels per glyph
  int stretch = 0;             // extra pixel rows per glyph
  int gap = 1;                 // pixels between glyphs
  int shadow = 8;              // colour of the drop shadow, -1 for none
  std::vector<RowStyle> rows;  // by cell row of the logo; the last one repeats
};

struct Pixels {
  int width = 0, height = 0;
  std::vector<uint8_t> ink;  // 0 none, 1 ink, 2 shadow
  uint8_t Get(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    return ink[static_cast<std::size_t>(y * width + x)];
  }
  void Set(int x, int y, uint8_t v) {
    if (x >= 0 && y >= 0 && x < width && y < height)
      ink[static_cast<std::size_t>(y * width + x)] = v;
  }
};

Pixels RenderText(std::string_view text, const LogoStyle& style) {
  std::vector<Glyph> glyphs;
  int width = 0, height = 0;
  for (char c : text) {
    Glyph g = Stretch(Widen(Font().at(c), c == ' ' ? 0 : style.widen), style.stretch);
    width += static_cast<int>(g[0].size()) + (glyphs.empty() ? 0 : style.gap);
    height = std::max(height, static_cast<int>(g.size()));
    glyphs.push_back(std::move(g));
  }
  Pixels p{width + 1, height + 1, {}};
  p.ink.assign(static_cast<std::size_t>(p.width * p.height), 0);
  int x0 = 0;
  for (const Glyph& g : glyphs) {
    for (std::size_t y = 0; y < g.size(); ++y)
      for (std::size_t x = 0; x < g[y].size(); ++x)
        if (g[y][x] == '#') p.Set(x0 + static_cast<int>(x), static_cast<int>(y), 1);
    x0 += static_cast<int>(g[0].size()) + style.gap;
  }
  if (style.shadow >= 0)
    for (int y = p.height - 1; y >= 1; --y)
      for (int x = p.width - 1; x >= 1; --x)
        if (p.Get(x, y) == 0 && p.Get(x - 1, y - 1) == 1) p.Set(x, y, 2);
  return p;
}

int LogoWidth(std::string_view text, const LogoStyle& style) {
  return RenderText(text, style).width - 1;
}

// Draws the logo with its top-left pixel at column x, the top half of row y. Cells without
// ink or shadow keep what the canvas had; half cells keep the canvas's background.
void DrawLogo(Canvas& canvas, int x, int y, std::string_view text, const LogoStyle& style) {
  const Pixels p = RenderText(text, style);
  const int shadow = style.shadow;
  for (int row = 0; row * 2 < p.height; ++row) {
    const RowStyle& rs =
        style.rows[std::min<std::size_t>(static_cast<std::size_t>(row), style.rows.size() - 1)];
    for (int col = 0; col < p.width; ++col) {
      const int cx = x + col, cy = y + row;
      if (!canvas.Inside(cx, cy)) continue;
      const uint8_t top = p.Get(col, row * 2), bottom = p.Get(col, row * 2 + 1);
      if (top == 0 && bottom == 0) continue;
      const int under = canvas.Get(cx, cy).attr >> 4 & 7;
      auto bg_for = [&](uint8_t other) { return other == 2 && shadow < 8 ? shadow : under; };
      if (top == 1 && bottom == 1) {
        const bool edge = p.Get(col - 1, row * 2) != 1 && p.Get(col - 1, row * 2 + 1) != 1;
        canvas.Put(cx, cy, edge ? rs.edge_ch : rs.ch, edge ? rs.edge_attr : rs.attr);
      } else if (top == 1) {
        canvas.Put(cx, cy, kUpper, Attr(rs.half, bg_for(bottom)));
      } else if (bottom == 1) {
        canvas.Put(cx, cy, kLower, Attr(rs.half, bg_for(top)));
      } else if (top == 2 && bottom == 2) {
        canvas.Put(cx, cy, kFull, Attr(shadow, under));
      } else {
        canvas.Put(cx, cy, top == 2 ? kUpper : kLower, Attr(shadow, under));
      }
    }
  }
}

void DrawLogoCentred(Canvas& canvas, int y, std::string_view text, const LogoStyle& style) {
  DrawLogo(canvas, 1 + (80 - LogoWidth(text, style)) / 2, y, text, style);
}

// Row styles: a solid, a shaded one (shade block, colour over background) and a lit edge.
RowStyle Solid(int fg, int half = -1) {
  return {kFull, Attr(fg), kFull, Attr(fg), static_cast<uint8_t>(half < 0 ? fg : half)};
}
RowStyle Shade(uint8_t ch, int fg, int bg, int half, uint8_t edge_ch, int edge_fg, int edge_bg) {
  return {ch, Attr(fg, bg), edge_ch, Attr(edge_fg, edge_bg), static_cast<uint8_t>(half)};
}

// ---------------------------------------------------------------------------------------------
// Ornaments.

// A run of one character with its colours spread over the run (ends to middle and back).
void Ramp(Canvas& c, int y, int x1, int x2, uint8_t ch, const std::vector<int>& colours) {
  const int n = x2 - x1 + 1;
  for (int i = 0; i < n; ++i) {
    const int d = std::min(i, n - 1 - i);
    const int k = std::min<int>(static_cast<int>(colours.size()) - 1,
                                d * static_cast<int>(colours.size()) * 2 / std::max(1, n));
    c.Put(x1 + i, y, ch, Attr(colours[static_cast<std::size_t>(k)]));
  }
}

// "░▒▓█" growing from the left end, "█▓▒░" fading at the right, with the body between.
void ShadeBar(Canvas& c, int y, int x1, int x2, int fg, int bg = 0) {
  const uint8_t ramp[] = {kLight, kMedium, kDark};
  for (int x = x1; x <= x2; ++x) {
    const int from_edge = std::min(x - x1, x2 - x);
    c.Put(x, y, from_edge < 3 ? ramp[from_edge] : kFull, Attr(fg, bg));
  }
}

void Frame(Canvas& c, int x1, int y1, int x2, int y2, bool dbl, int bright, int dark) {
  const auto ch = [&](std::string_view s) { return Cp(s)[0]; };
  const uint8_t h = dbl ? ch("═") : ch("─"), v = dbl ? ch("║") : ch("│");
  for (int x = x1 + 1; x < x2; ++x) {
    c.Put(x, y1, h, Attr(x < (x1 + x2) / 2 ? bright : dark));
    c.Put(x, y2, h, Attr(x < (x1 + x2) / 2 ? dark : bright));
  }
  for (int y = y1 + 1; y < y2; ++y) {
    c.Put(x1, y, v, Attr(bright));
    c.Put(x2, y, v, Attr(dark));
  }
  c.Put(x1, y1, dbl ? ch("╔") : ch("┌"), Attr(bright));
  c.Put(x2, y1, dbl ? ch("╗") : ch("┐"), Attr(dark));
  c.Put(x1, y2, dbl ? ch("╚") : ch("└"), Attr(bright));
  c.Put(x2, y2, dbl ? ch("╝") : ch("┘"), Attr(dark));
}

// A textured field: a soft plasma of the given ramp of (character, attribute) steps.
void Plasma(Canvas& c, int y1, int y2, const std::vector<Cell>& ramp, double phase) {
  for (int y = y1; y <= y2; ++y)
    for (int x = 1; x <= 80; ++x) {
      const double v = std::sin(x * 0.21 + phase) + std::sin(y * 0.55 + x * 0.07) +
                       std::sin((x + 2.0 * y) * 0.13 + phase * 2.0);
      // v is in -3..3; a fixed dither breaks the bands into a woven texture.
      const double dither = ((x * 3 + y * 5) % 4) * 0.18;
      int k = static_cast<int>((v + 3.0 + dither) / 6.6 * static_cast<double>(ramp.size()));
      k = std::clamp(k, 0, static_cast<int>(ramp.size()) - 1);
      c.Put(x, y, ramp[static_cast<std::size_t>(k)].ch, ramp[static_cast<std::size_t>(k)].attr);
    }
}

// ---------------------------------------------------------------------------------------------
// The logo styles.

// Cyan over cyan background: palette entry 3 is the raster bars' colour, so these glow.
LogoStyle GlowStyle(int stretch, int widen) {
  LogoStyle s;
  s.widen = widen;
  s.stretch = stretch;
  s.shadow = 1;
  // clang-format off
  s.rows = {
      Shade(kFull,   15, 0, 15, kFull,   15, 0),
      Shade(kDark,   15, 3, 15, kFull,   15, 0),
      Shade(kDark,   11, 3, 11, kDark,   15, 3),
      Shade(kMedium, 11, 3, 3,  kDark,   15, 3),
      Shade(kMedium, 11, 3, 3,  kDark,   11, 3),
      Shade(kLight,  11, 3, 3,  kMedium, 11, 3),
      Shade(kLight,  11, 3, 3,  kMedium, 11, 3),
      Shade(' ',     0,  3, 3,  kLight,  11, 3),
      Shade(kLight,  1,  3, 3,  kLight,  11, 3),
      Shade(kMedium, 1,  3, 9,  kLight,  3,  1),
      Shade(kDark,   1,  3, 9,  kMedium, 3,  1),
      Shade(kMedium, 3,  1, 1,  kMedium, 3,  1),
      Shade(kLight,  3,  1, 1,  kMedium, 3,  1),
  };
  // clang-format on
  return s;
}

// A metal gradient in two stages: white at the top, the bright colour shaded over the mid
// colour, then the low pair fading into black; the lit left edges stay a step brighter.
LogoStyle Metal(int stretch, int widen, int bright, int mid, int low_bright, int low) {
  LogoStyle s;
  s.widen = widen;
  s.stretch = stretch;
  s.shadow = 8;
  const int last = low ? low : low_bright;
  // clang-format off
  s.rows = {
      Solid(15, 15),
      Shade(kDark,   15,         mid, bright,     kFull,   15,         0),
      Shade(kDark,   bright,     mid, bright,     kFull,   15,         0),
      Shade(kMedium, bright,     mid, bright,     kDark,   15,         mid),
      Shade(kDark,   mid,        low, mid,        kFull,   bright,     0),
      Shade(kMedium, low_bright, low, low_bright, kDark,   bright,     mid),
      Shade(kLight,  low_bright, low, low_bright, kDark,   low_bright, low),
      Shade(kMedium, last,       0,   last,       kDark,   low_bright, low),
      Shade(kLight,  last,       0,   last,       kMedium, low_bright, low),
  };
  // clang-format on
  return s;
}

LogoStyle FireStyle(int stretch, int widen) {
  return Metal(stretch, widen, 14, 6, 12, 4);
}
LogoStyle VioletStyle(int stretch, int widen) {
  return Metal(stretch, widen, 13, 5, 9, 1);
}
LogoStyle SteelStyle(int stretch, int widen) {
  return Metal(stretch, widen, 15, 7, 8, 0);
}
LogoStyle GreenStyle(int stretch, int widen) {
  return Metal(stretch, widen, 10, 2, 10, 2);
}

// ---------------------------------------------------------------------------------------------
// The seven pictures.

const std::vector<int> kCyanRamp = {8, 1, 9, 3, 11, 15};
const std::vector<int> kGreyRamp = {8, 8, 7, 7, 15};
const std::vector<int> kFireRamp = {4, 12, 6, 14, 15};
const std::vector<int> kVioletRamp = {1, 5, 13, 15};

// "· ∙ ■ ∙ ·" style dotted rule with a centred ornament.
void DotRule(Canvas& c, int y, int x1, int x2, const std::vector<int>& ramp) {
  Ramp(c, y, x1, x2, kDot, ramp);
  const int mid = (x1 + x2) / 2;
  c.Put(mid - 1, y, Cp("∙")[0], Attr(ramp.back()));
  c.Put(mid, y, kSquare, Attr(15));
  c.Put(mid + 1, y, Cp("∙")[0], Attr(ramp.back()));
}

// Thin corner brackets of half blocks, the frame of many a 1995 logo.
void CornerMarks(Canvas& c, int x1, int y1, int x2, int y2, int colour) {
  const uint8_t a = Attr(colour);
  for (int i = 0; i < 4; ++i) {
    c.Put(x1 + i, y1, kUpper, a);
    c.Put(x2 - i, y1, kUpper, a);
    c.Put(x1 + i, y2, kLower, a);
    c.Put(x2 - i, y2, kLower, a);
  }
  c.Put(x1, y1 + 1, kLeftHalf, a);
  c.Put(x2, y1 + 1, kRightHalf, a);
  c.Put(x1, y2 - 1, kLeftHalf, a);
  c.Put(x2, y2 - 1, kRightHalf, a);
}

// The artist's tag in a corner, as every piece of the group carries it.
void Tag(Canvas& c, int x, int y) {
  c.Write(x, y, "|8i|7w|8/|7vs", Attr(8));
}

Canvas Intro() {
  Canvas c(25);
  // Starfield of dots around the logo.
  const int stars[][3] = {{4, 1, 8},  {19, 2, 7},  {33, 1, 8},  {52, 2, 8},
                          {61, 1, 7}, {77, 2, 8},  {2, 14, 8},  {78, 13, 7},
                          {3, 20, 7}, {76, 21, 8}, {12, 24, 8}, {70, 24, 8}};
  for (const auto& s : stars) c.Put(s[0], s[1], kDot, Attr(s[2]));
  CornerMarks(c, 2, 2, 79, 22, 8);
  // Part one: VORTZINE, 9 rows, in the glow colours, over a thin line of the same cyan.
  for (int x = 4; x <= 77; ++x) c.Put(x, 13, x % 2 ? kDot : Cp("─")[0], Attr(3));
  DrawLogoCentred(c, 4, "VORTZINE", GlowStyle(8, 2));
  // Part two: the group, in the same glow, with dots and names either side.
  LogoStyle vs = GlowStyle(0, 4);
  vs.rows = {GlowStyle(0, 0).rows[2], GlowStyle(0, 0).rows[4], GlowStyle(0, 0).rows[6],
             GlowStyle(0, 0).rows[9], GlowStyle(0, 0).rows[11]};
  const int vs_x = 1 + (80 - LogoWidth("VS", vs)) / 2;
  DrawLogo(c, vs_x, 14, "VS", vs);
  for (int dy = 0; dy < 2; ++dy) {
    c.Put(vs_x - 4, 16 + dy, kFull, Attr(dy ? 3 : 11));
    c.Put(vs_x - 3, 16 + dy, kFull, Attr(dy ? 3 : 11));
    c.Put(vs_x + LogoWidth("VS", vs) + 2, 16 + dy, kFull, Attr(dy ? 3 : 11));
    c.Put(vs_x + LogoWidth("VS", vs) + 3, 16 + dy, kFull, Attr(dy ? 3 : 11));
  }
  c.Write(7, 15, "|8· |3v|be|fl|bv|3e|8t", Attr(8));
  c.Write(7, 17, "|3s|bt|fa|bt|3i|8c |8·", Attr(8));
  ShadeBar(c, 16, 4, 24, 1);
  c.Write(58, 15, "|8· |3e|bz|fi|bn|3e |8·", Attr(8));
  c.Write(58, 17, "|8· |3n|bu|fm|bb|3e|8r |3o|bn|fe", Attr(8));
  ShadeBar(c, 16, 56, 76, 1);
  DotRule(c, 20, 12, 69, kCyanRamp);
  c.Centre(23, "|8·|7·|f Vortzine |8■ |7Issue |f#1 |8■ |7July |f1995 |8■ |7Velvet Static |7·|8·",
           Attr(7));
  Tag(c, 75, 25);
  return c;
}

Canvas Backdrop() {
  Canvas c(25);
  // Row 1: the bar's resting form; the menu draws its highlighted forms over it.
  c.Fill(1, 1, 80, 1, ' ', Attr(0, 7));
  c.Put(1, 1, kLeftHalf, Attr(15, 7));
  c.Write(5, 1, "LanternBBS·   ·Velvet Static·   ·Group Reviews·   ·New Programs·  ·Exit·",
          Attr(0, 7));
  c.Put(80, 1, kRightHalf, Attr(8, 7));
  // Row 2: the bar's shadow.
  Ramp(c, 2, 1, 80, kUpper, {8, 8, 7});
  // Rows 3-23: a woven blue field with the logo laid into it.
  const std::vector<Cell> ramp = {
      {kLight, Attr(8, 0)},   {kMedium, Attr(8, 0)}, {kLight, Attr(1, 0)},  {kMedium, Attr(1, 0)},
      {kDark, Attr(1, 0)},    {kLight, Attr(9, 1)},  {kMedium, Attr(9, 1)}, {kDark, Attr(9, 1)},
      {kMedium, Attr(11, 1)}, {kLight, Attr(15, 1)}};
  Plasma(c, 3, 23, ramp, 0.4);
  // A dark band behind the logo so that it reads cleanly.
  for (int y = 6; y <= 17; ++y) {
    for (int x = 5; x <= 76; ++x) {
      const int edge = std::min({x - 5, 76 - x});
      if (edge < 2)
        c.Put(x, y, edge ? kMedium : kLight, Attr(1, 0));
      else
        c.Put(x, y, ' ', Attr(7, 0));
    }
  }
  Ramp(c, 6, 7, 74, kUpper, {8, 1, 9});
  Ramp(c, 17, 7, 74, kLower, {8, 1, 9});
  DrawLogoCentred(c, 7, "VORTZINE", SteelStyle(4, 1));
  c.Centre(15, "|8·|7· |fV|7elvet |fS|7tatic |8■ |fI|7ssue |f#1 |8■ |fJ|7uly |f1995 |7·|8·",
           Attr(7));
  c.Centre(20, "|9─|b─|f┤ |7use |f« »|7 and |fEnter |f├|b─|9─", Attr(9, 1));
  // Row 24: the rule above the marquee line.
  for (int x = 1; x <= 80; ++x) {
    const int d = std::abs(2 * x - 81);
    c.Put(x, 24, Cp(d < 30 ? "═" : "─")[0], Attr(d < 12 ? 15 : d < 30 ? 11 : d < 56 ? 9 : 1));
  }
  c.Put(39, 24, Cp("╡")[0], Attr(15));
  c.Put(42, 24, Cp("╞")[0], Attr(15));
  c.Put(40, 24, Cp("═")[0], Attr(11));
  c.Put(41, 24, Cp("═")[0], Attr(11));
  return c;
}

Canvas Info() {
  Canvas c(25);
  DotRule(c, 2, 3, 78, kFireRamp);
  c.Centre(4, "|6·|e· |fRoundwell|e! |61995 |eVersion |fv4.1 |6■ |eInformation |e·|6·", Attr(7));
  DrawLogoCentred(c, 6, "ROUNDWELL", FireStyle(6, 0));
  // The group's mark under the logo.
  ShadeBar(c, 16, 10, 30, 4);
  ShadeBar(c, 16, 51, 71, 4);
  c.Centre(16, "|c·|e· |fthe ·VS· bbs program |e·|c·", Attr(7));
  c.Centre(18, "|6■ |7multinode |6■ |7ansi menus |6■ |7fast zmodem |6■ |7message nets |6■",
           Attr(7));
  Frame(c, 14, 19, 67, 21, false, 14, 6);
  c.Centre(20, "|fRoundwell |ev4.1 |6· |7written by |fVelvet Static |6· |71995", Attr(7), 15, 66);
  c.Centre(22, "|6code|e: |fIronWaltz   |6docs|e: |fGrayfern   |6tests|e: |fQuillan", Attr(7));
  DotRule(c, 24, 3, 78, kFireRamp);
  Tag(c, 75, 25);
  return c;
}

// Lines one under the other, left-aligned, the block as a whole centred between two columns;
// a line starting with "^" is centred on its own.
template <std::size_t N>
void TextBlock(Canvas& c, int y, const std::string_view (&lines)[N], int left, int right) {
  int widest = 0;
  for (auto line : lines)
    if (line.empty() || line[0] != '^') widest = std::max(widest, Canvas::VisibleLength(line));
  const int x = left + (right - left + 1 - widest) / 2;
  for (auto line : lines) {
    if (!line.empty() && line[0] == '^')
      c.Centre(y, line.substr(1), Attr(7), left, right);
    else
      c.Write(x, y, line, Attr(7));
    ++y;
  }
}

Canvas Slide1() {
  Canvas c(50);
  for (int x = 1; x <= 80; x += 2) c.Put(x, 1, kDot, Attr(x % 6 == 1 ? 13 : 5));
  // The 50-line font halves the pixels' height: the logos get twice the rows.
  CornerMarks(c, 3, 3, 78, 30, 5);
  DrawLogoCentred(c, 5, "NIGHTWIRE", VioletStyle(10, 0));
  ShadeBar(c, 16, 6, 75, 5);
  c.Centre(16, "|d·|f· |fb u l l e t i n   b o a r d   s y s t e m |f·|d·", Attr(15, 5));
  DrawLogoCentred(c, 18, "BBS", VioletStyle(4, 3));
  c.Centre(26, "|5─|d─|f┤ |fVelvet Static |dWorld Headquarters |f├|d─|5─", Attr(7));
  c.Centre(28, "|d(|f555|d) |f013|d-|f2477", Attr(7));
  c.Centre(29, "|5node one |d· |728800 bps   |5node two |d· |714400 bps", Attr(7));
  Frame(c, 8, 31, 73, 45, true, 13, 5);
  const std::string_view lines[] = {
      "^|dSysop|5: |fDarkspire      |dCo|5-|dSysops|5: |fGrayfern |5& |fIronWaltz",
      "",
      "|5■ |7Official |fVelvet Static |7distribution site",
      "|5■ |7Every ·VS· release the day it is drawn",
      "|5■ |7900 megs of ansi, rip and vga art online",
      "|5■ |7Roundwell v4.1 beta site |5· |7GorseList support",
      "|5■ |7Art and coding echoes on three nets",
      "|5■ |7No ratios for artists |5· |7new users get full access",
      "",
      "^|dOnline 24 hours |5· |dsince 1993 |5· |dcall tonight",
  };
  TextBlock(c, 33, lines, 9, 72);
  DotRule(c, 47, 4, 77, kVioletRamp);
  c.Centre(49, "|8running |7Roundwell |fv4.1 |8· |7ansi by |fIronWaltz |8of |fVelvet Static",
           Attr(7));
  Tag(c, 75, 50);
  return c;
}

Canvas Slide2() {
  Canvas c(25);
  // Ornaments left and right: a chain of shaded beads between two thin rails.
  struct Stroke {
    char key = 0;
    uint8_t ch = 0;
    uint8_t attr = 0;
  };
  const Stroke strokes[] = {{'#', kFull, Attr(10)},      {'v', kLower, Attr(10)},
                            {'^', kUpper, Attr(2)},      {']', kRightHalf, Attr(2)},
                            {'[', kLeftHalf, Attr(2)},   {'D', kDark, Attr(10, 2)},
                            {'M', kMedium, Attr(15, 2)}, {'|', kFull, Attr(2)},
                            {'o', kSquare, Attr(15)},    {'.', kDot, Attr(8)}};
  const char* const bead[] = {"  v#v  ", " ]DMD[ ", " ]DDD[ ", "  ^|^  ", "   |   ", " . o . "};
  for (int y = 1; y <= 25; ++y) {
    const std::string_view row = bead[(y - 1) % 6];
    for (int side = 0; side < 2; ++side) {
      c.Put(side ? 80 : 1, y, y % 2 ? kLight : kMedium, Attr(2));
      c.Put(side ? 71 : 10, y, Cp("│")[0], Attr(y % 6 == 0 ? 10 : 2));
      for (std::size_t k = 0; k < row.size(); ++k)
        for (const Stroke& st : strokes)
          if (st.key == row[k]) c.Put((side ? 73 : 2) + static_cast<int>(k), y, st.ch, st.attr);
    }
  }
  // The centred text column.
  LogoStyle small = GreenStyle(0, 0);
  small.gap = 1;
  small.rows = {GreenStyle(0, 0).rows[0], GreenStyle(0, 0).rows[2], GreenStyle(0, 0).rows[3],
                GreenStyle(0, 0).rows[4], GreenStyle(0, 0).rows[6]};
  DrawLogoCentred(c, 2, "COLD", small);
  DrawLogoCentred(c, 8, "HARBOR", small);
  c.Centre(14, "|2·|a· |fb b s |a·|2·", Attr(7));
  const std::string_view text[] = {
      "|aSysop|2: |fSaltmarsh   |aCo|2-|aSysop|2: |fQuillan",
      "|2■ |7Velvet Static member board |2■",
      "|7ansi |2· |7demos |2· |7trackers |2· |7scripts",
      "|7LanternBBS mods and Ledgerline support",
      "|a(|f555|a) |f019|a-|f6630  |2· |7v.32bis |2· |724 hours",
  };
  int y = 16;
  for (auto line : text) {
    c.Centre(y, line, Attr(7), 12, 69);
    y += 2;
  }
  Ramp(c, 25, 12, 69, Cp("─")[0], {2, 10, 15});
  return c;
}

Canvas Slide3() {
  Canvas c(50);
  DotRule(c, 1, 2, 79, kFireRamp);
  DrawLogoCentred(c, 3, "DUSK", FireStyle(10, 4));
  DrawLogoCentred(c, 14, "MACHINE", FireStyle(10, 0));
  ShadeBar(c, 25, 3, 78, 4);
  c.Centre(25, "|6·|e· |fthe  |edusk  |fmachine |6■ |ebbs |e·|6·", Attr(15, 4));
  CornerMarks(c, 6, 27, 75, 47, 6);
  c.Centre(29, "|6─|e─|f┤ |fsysop|e: |fEmberline |6■ |ecosysop|e: |fHollowmere |f├|e─|6─", Attr(7));
  c.Centre(30, "|e(|f555|e) |f014|e-|f8812   |6· |7two lines |6· |728800 |6· |714400", Attr(7));
  Frame(c, 12, 32, 69, 45, false, 14, 6);
  const std::string_view lines[] = {
      "^|cmember boards",
      "^|7Velvet Static |6· |7distro",
      "^|7Sabotage BBS Software |6· |7support",
      "",
      "|e■ |7two gigs online, cd-rom on request",
      "|e■ |7GorseList door lists updated daily",
      "|e■ |7message bases on four nets",
      "|e■ |7Ledgerline accounting for sysops",
      "",
      "^|6first call full access for ansi artists",
      "^|6bring a drawing, leave with the archive",
  };
  TextBlock(c, 33, lines, 13, 68);
  c.Centre(46, "|6·|e· |fopen 10pm to 6am |e·|6·", Attr(7));
  DotRule(c, 50, 2, 79, kFireRamp);
  Tag(c, 75, 49);
  return c;
}

Canvas Reader() {
  Canvas c(25);
  // Rows 1-8: the title logo.
  LogoStyle logo = GlowStyle(0, 0);
  logo.shadow = 8;
  logo.rows = {Solid(15, 15), Shade(kDark, 11, 3, 11, kFull, 15, 0),
               Shade(kMedium, 11, 3, 11, kDark, 15, 3), Shade(kLight, 11, 1, 3, kMedium, 11, 3),
               Shade(kMedium, 3, 1, 9, kLight, 11, 1)};
  DrawLogo(c, 3, 2, "VORTZINE", logo);
  const int right = 3 + LogoWidth("VORTZINE", logo) + 2;
  c.Write(right, 2, "|8·|7· |fissue", Attr(7));
  DrawLogo(c, right + 2, 3, "1", logo);
  c.Write(right + 8, 4, "|bjuly", Attr(7));
  c.Write(right + 8, 5, "|f1995", Attr(7));
  c.Write(right, 7, "|8·|3·|b· |fVelvet Static", Attr(7));
  Ramp(c, 8, 1, 80, kDot, {8, 1, 9, 11});
  // Row 9 stays empty. Row 10: the status line with its two fields.
  const std::string_view status = "──┤ Percent ─[";
  c.Write(1, 10, status, Attr(9));
  c.Write(5, 10, "Percent", Attr(11));
  c.Put(14, 10, '[', Attr(15));
  c.Put(19, 10, ']', Attr(15));
  c.Put(20, 10, Cp("─")[0], Attr(9));
  c.Put(21, 10, '[', Attr(15));
  c.Put(74, 10, ']', Attr(15));
  c.Write(75, 10, "─┤#1├─", Attr(9));
  c.Put(77, 10, '#', Attr(11));
  c.Put(78, 10, '1', Attr(15));
  // Rows 11 and 25: the rules around the text area.
  Ramp(c, 11, 1, 80, Cp("─")[0], {1, 9, 11, 15});
  Ramp(c, 25, 1, 80, Cp("═")[0], {1, 9, 11, 15});
  return c;
}

struct Picture {
  const char* file = nullptr;
  const char* title = nullptr;
  Canvas (*draw)() = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: draw_pictures OUTPUT_DIRECTORY\n");
    return 1;
  }
  const Picture pictures[] = {
      {"INTRO.BIN", "Vortzine #1 intro", Intro},
      {"BACKDROP.BIN", "Vortzine #1 menu backdrop", Backdrop},
      {"INFO.BIN", "Roundwell v4.1 information", Info},
      {"SLIDE1.BIN", "Nightwire BBS advert", Slide1},
      {"SLIDE2.BIN", "Cold Harbor BBS advert", Slide2},
      {"SLIDE3.BIN", "Dusk Machine BBS advert", Slide3},
      {"READER.BIN", "Vortzine #1 reader frame", Reader},
  };
  for (const Picture& p : pictures) {
    const Canvas canvas = p.draw();
    std::string bytes = canvas.Bytes();
    vz::SauceRecord sauce;
    sauce.title = p.title;
    sauce.author = "IronWaltz";
    sauce.group = "Velvet Static";
    sauce.date = "19950701";
    sauce.file_size = static_cast<uint32_t>(bytes.size());
    sauce.data_type = vz::kSauceDataTypeBinaryText;
    sauce.file_type = 40;
    sauce.flags = vz::kSauceFlagsNineDotFont;  // no iCE colours
    sauce.font = vz::SauceVgaFont(canvas.rows());
    bytes += vz::SauceTrailer(sauce);
    const std::string path = std::string(argv[1]) + "/" + p.file;
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    if (!out) {
      std::fprintf(stderr, "draw_pictures: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
