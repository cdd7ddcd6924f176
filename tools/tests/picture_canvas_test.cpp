/*
 * Checks the canvas by drawing on blank in-memory pictures and reading characters and attributes
 * back. The expected values pin down how cells are counted, where centred text starts, which
 * attribute bits survive and what gets refused. Blank supplies a uniform blue background, so a
 * lost background or a stray write shows up, and Row turns one row into a string for searching and
 * comparing.
 */
#include "tools/picture_canvas.h"

#include <gtest/gtest.h>

#include <set>

namespace vz {
namespace {

// A row is 160 bytes, 80 cells of a character followed by its attribute, hence the step of two.
PictureSource Blank(int rows = 25) {
  PictureSource p;
  p.rows = rows;
  p.cells.assign(static_cast<std::size_t>(rows * 160), 0);
  for (std::size_t i = 0; i < p.cells.size(); i += 2) {
    p.cells[i] = ' ';
    p.cells[i + 1] = 0x17;  // light grey on blue
  }
  return p;
}

// The string holds raw code page 437 bytes, and its index 0 is column 1.
std::string Row(PictureSource& p, int row) {
  std::string s;
  for (int x = 1; x <= 80; ++x) s += static_cast<char>(p.Char(x, row));
  return s;
}

// The cases cover a capital hex digit, codes between letters, and bars: "||||" is two pairs and so
// two cells. The non-ASCII glyphs show that cells are counted, not UTF-8 bytes.
TEST(Canvas, VisibleLengthCountsCellsNotColourCodes) {
  const struct {
    const char* text;
    int cells;
  } cases[] = {
      {"", 0},
      {"abc", 3},
      {"|fabc", 3},
      {"|Fa|0b|9c", 3},
      {"a||b", 3},
      {"||||", 2},
      {"|8·|7·|f Vortzine", 11},
      {"·■░▒▓█", 6},
  };
  for (const auto& c : cases) EXPECT_EQ(Canvas::VisibleLength(c.text), c.cells) << c.text;
}

// The third case centres 48 visible cells in the 52 columns from 15 to 66, so two cells stay free
// on each side and the text starts at 17.
TEST(Canvas, CentredLinesWithColourCodesLandInTheMiddle) {
  // Lines full of codes: they start where the same line without codes would.
  const struct {
    const char* text;
    int left, right, column;
  } cases[] = {
      {"|8·|7·|f Vortzine |8■ |7Issue |f#1 |8■ |7July |f1995 |8■ |7Velvet Static |7·|8·", 1, 80,
       14},
      {"|8·|7· |fV|7elvet |fS|7tatic |8■ |fI|7ssue |f#1 |8■ |fJ|7uly |f1995 |7·|8·", 1, 80, 20},
      {"|fRoundwell |ev4.1 |6· |7written by |fVelvet Static |6· |71995", 15, 66, 17},
      {"abcd", 1, 80, 39},
      {"abc", 1, 80, 39},  // the odd cell goes to the right
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Canvas::CentredColumn(c.text, c.left, c.right), c.column);
    PictureSource p = Blank();
    Canvas canvas(p);
    ASSERT_TRUE(canvas.Centre(5, c.text, nullptr, c.left, c.right));
    const std::string row = Row(p, 5);
    // Searching for the outermost non-blank cells finds the text only because every case begins
    // and ends with a visible character; a leading or trailing space would be taken for margin.
    const int first = static_cast<int>(row.find_first_not_of(' ')) + 1;
    const int last = static_cast<int>(row.find_last_not_of(' ')) + 1;
    EXPECT_EQ(first, c.column);
    EXPECT_EQ(last - first + 1, Canvas::VisibleLength(c.text));
    const int margin_left = first - c.left, margin_right = c.right - last;
    EXPECT_TRUE(margin_right == margin_left || margin_right == margin_left + 1)
        << margin_left << " against " << margin_right;
  }
}

// From column 77 only a, b, c and d fit; the bar, "e" and "f" fall beyond column 80. The code "|e"
// takes effect at "c", so column 79 turns yellow on the same blue while 77 keeps the starting
// light grey.
TEST(Canvas, WriteColoursTheTextKeepsTheBackgroundAndCutsAtTheEdge) {
  PictureSource p = Blank();
  Canvas canvas(p);
  ASSERT_TRUE(canvas.Write(77, 3, "ab|ecd||ef", nullptr));
  EXPECT_EQ(Row(p, 3).substr(76), "abcd");
  EXPECT_EQ(p.Attr(77, 3), 0x17);
  EXPECT_EQ(p.Attr(79, 3), 0x1E);
  EXPECT_EQ(p.Attr(76, 3), 0x17);
  EXPECT_EQ(p.Char(1, 4), ' ');  // nothing wraps
}

// Each call fails for a different reason: a letter that is no hex digit, a bar with nothing after
// it, a character without a glyph, and a row below the last.
TEST(Canvas, RefusesBadCodesGlyphsAndRows) {
  PictureSource p = Blank();
  Canvas canvas(p);
  std::string error;
  EXPECT_FALSE(canvas.Write(1, 1, "a|gb", &error));
  EXPECT_NE(error.find("\"|\" at character 2"), std::string::npos) << error;
  EXPECT_FALSE(canvas.Write(1, 1, "ab|", &error));
  EXPECT_FALSE(canvas.Write(1, 1, "a€", &error));
  EXPECT_NE(error.find("character 2 has no code page 437 glyph"), std::string::npos) << error;
  EXPECT_FALSE(canvas.Write(1, 26, "a", &error));
  EXPECT_EQ(error, "row 26 is not in the picture");
  // The refused texts begin with valid letters, so a blank row proves nothing was drawn before the
  // fault was found.
  EXPECT_EQ(Row(p, 1), std::string(80, ' '));
}

// Column x mirrors column 81 - x. Column 40 is 39 cells from its end, and 39 * 8 / 80 gives index
// 3, the last colour, 15.
TEST(Canvas, RampSpreadsItsColoursFromBothEnds) {
  PictureSource p = Blank();
  Canvas canvas(p);
  ASSERT_TRUE(canvas.Ramp(24, 1, 80, "═", {1, 9, 11, 15}, nullptr));
  for (int x = 1; x <= 40; ++x) {
    EXPECT_EQ(p.Char(x, 24), 205);
    EXPECT_EQ(p.Attr(x, 24), p.Attr(81 - x, 24)) << "column " << x;
  }
  EXPECT_EQ(p.Attr(1, 24), 0x11);
  EXPECT_EQ(p.Attr(40, 24), 0x1F);
  // Column 81 is refused outright here, whereas Write would cut the text at the edge.
  EXPECT_FALSE(canvas.Ramp(24, 70, 81, "═", {1}, nullptr));
  EXPECT_FALSE(canvas.Ramp(24, 1, 2, "══", {1}, nullptr));
}

// The three glyphs are codes 176 to 178 in order, so the character minus 176 is the index of the
// colour the cell must have. Backgrounds differ among the colours, which shows that the whole
// attribute is replaced.
TEST(Canvas, SeedFillsOnlyItsRectangleTheSameWayEachTime) {
  PictureSource a = Blank(), b = Blank();
  const std::vector<uint8_t> colours = {0x01, 0x09, 0x19};
  ASSERT_TRUE(Canvas(a).Seed(10, 8, 60, 20, 7, "░▒▓", colours, nullptr));
  ASSERT_TRUE(Canvas(b).Seed(10, 8, 60, 20, 7, "░▒▓", colours, nullptr));
  EXPECT_EQ(a.cells, b.cells);
  std::set<uint8_t> seen;
  for (int y = 1; y <= 25; ++y) {
    for (int x = 1; x <= 80; ++x) {
      const bool inside = x >= 10 && x <= 60 && y >= 8 && y <= 20;
      if (!inside) {
        ASSERT_EQ(a.Char(x, y), ' ');
        continue;
      }
      const uint8_t ch = a.Char(x, y);
      ASSERT_TRUE(ch >= 176 && ch <= 178);
      EXPECT_EQ(a.Attr(x, y), colours[static_cast<std::size_t>(ch - 176)]);
      seen.insert(ch);
    }
  }
  EXPECT_EQ(seen.size(), 3u) << "the field uses the whole ramp";
  // Another seed must change the field, or the equality above would also hold for a pattern that
  // ignored its seed.
  PictureSource c = Blank();
  ASSERT_TRUE(Canvas(c).Seed(10, 8, 60, 20, 8, "░▒▓", colours, nullptr));
  EXPECT_NE(c.cells, a.cells);
  EXPECT_FALSE(Canvas(c).Seed(10, 8, 60, 20, 8, "░▒", colours, nullptr));
}

}  // namespace
}  // namespace vz
