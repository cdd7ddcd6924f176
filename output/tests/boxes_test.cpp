#include "output/boxes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/tests/output_rig.h"
#include "testing/fake_music_kit.h"

namespace vz {
namespace {

using testing::OutputRig;

struct BoxRig : OutputRig {
  testing::FakeMusicKit player;
};

// Joins pieces left to right (GCC 12 warns wrongly about "literal" + std::string).
template <typename... Pieces>
std::string Cat(const Pieces&... pieces) {
  std::string out;
  (out.append(pieces), ...);
  return out;
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

const std::string kH = "\xC4";     // ─
const std::string kV = "\xB3";     // │
const std::string kUp = "\xDF";    // ▀
const std::string kLow = "\xDC";   // ▄
const std::string kFull = "\xDB";  // █

struct Row {
  int dy;
  std::string chars;    // from column X
  std::string colours;  // the pipe-code letter of each cell
};

struct LayoutCase {
  const char* name;
  bool frame;  // DrawFrame, else DrawBox
  BoxPlace box;
  std::vector<Row> rows;
  int end_column, end_row;
};

constexpr uint8_t X = 10;
constexpr uint8_t Y = 5;

const LayoutCase kLayouts[] = {
    {"frame 4x1, scheme 1, shadow",
     true,
     {X, Y, 4, 1, 1, true},
     {{0, Cat("\xDA", Repeat(kH, 13), "\xBF"), "WWCWCCcCccDcDDD"},
      {1, Cat(kV, std::string(13, ' '), kV, kFull), Cat(std::string(14, 'W'), "DD")},
      {2, Cat("\xC0", Repeat(kH, 13), "\xD9", kFull), "WWCWCCcCccDcDDDD"},
      {3, Cat("  ", Repeat(kUp, 14)), "WWWCWCCcCccDcDDD"}},
     1,
     Y + 4},
    {"box 4x2, scheme 1, no shadow",
     false,
     {X, Y, 4, 2, 1, false},
     {{0, Cat(" ", Repeat(kLow, 4), " "), "WWWWWW"},
      {1, Repeat(kFull, 6), "WwwwwD"},
      {2, Repeat(kFull, 6), "WwwwwD"},
      {3, Cat(" ", Repeat(kUp, 4), " "), "WDDDDD"},
      {4, "       ", "wwwwwww"}},
     X,
     Y + 4},
    {"box 4x1, scheme 1, shadow",
     false,
     {X, Y, 4, 1, 1, true},
     {{0, Cat(" ", Repeat(kLow, 4), " "), "WWWWWW"},
      {1, Cat(Repeat(kFull, 5), kV, kFull), "WwwwwDD"},
      {2, Cat(" ", Repeat(kUp, 4), "\xD9", kFull), "WDDDDDD"},
      {3, Cat("  ", Repeat(kUp, 14)), "WWWCWCCcCccDcDDD"}},
     1,
     Y + 4},
    {"frame 4x1 without shadow",
     true,
     {X, Y, 4, 1, 1, false},
     {{1, Cat(kV, std::string(13, ' '), kV, " "), Cat(std::string(14, 'W'), "Dw")},
      {2, Cat("\xC0", Repeat(kH, 13), "\xD9 "), "WWCWCCcCccDcDDDw"},
      {3, std::string(16, ' '), std::string(16, 'w')}},
     X,
     Y + 3},
    {"frame 2x1: the right side stands 6 columns right of the corner",
     true,
     {X, Y, 2, 1, 2, false},
     {{0, Cat("\xDA", Repeat(kH, 5), "\xBF", std::string(6, ' ')), "WWRWRRR??????"},
      {1, Cat(kV, std::string(11, ' '), kV), Cat(std::string(12, 'W'), "D")}},
     X,
     Y + 3},
};

TEST(Boxes, Layouts) {
  for (const LayoutCase& c : kLayouts) {
    SCOPED_TRACE(c.name);
    BoxRig rig;
    if (c.frame) {
      DrawFrame(rig.t.pc, rig.writer, c.box);
    } else {
      DrawBox(rig.t.pc, rig.writer, rig.player, c.box);
    }
    for (const Row& r : c.rows) {
      const int n = static_cast<int>(r.chars.size());
      EXPECT_EQ(rig.Chars(X, Y + r.dy, n), r.chars) << "row Y+" << r.dy;
      std::string colours = rig.Colours(X, Y + r.dy, n);
      // '?' in the table: a cell left as it was (attribute 7 shows as 'w').
      for (std::size_t i = 0; i < colours.size(); ++i) {
        if (r.colours[i] == '?') colours[i] = '?';
      }
      EXPECT_EQ(colours, r.colours) << "row Y+" << r.dy;
    }
    EXPECT_EQ(rig.t.pc.CursorColumn(), c.end_column);
    EXPECT_EQ(rig.t.pc.CursorRow(), c.end_row);
    EXPECT_EQ(rig.player.polls > 0, !c.frame) << "the box feeds the music, the frame not";
  }
}

// The graded lines: the frame's top edge and its shadow row, by width.
TEST(Boxes, GradedLines) {
  struct Case {
    uint8_t width;
    std::string edge;    // colours from the corner ┌ to ┐
    std::string shadow;  // colours from the two spaces to the last ▀
  } cases[] = {
      {1, "WWW", "WWWW"},
      {2, "WWCWCCC", "WWWCWCCC"},
      {3, "WWCWCCcCccc", "WWWCWCCcCccc"},
      {4, "WWCWCCcCccDcDDD", "WWWCWCCcCccDcDDD"},
      // Marks at 16, 33, 55 on the edges and at 17, 37, 55 on the shadow row.
      {67,
       Cat("W", std::string(16, 'W'), "CWC", std::string(17, 'C'), "cCc", std::string(22, 'c'),
           "DcD", std::string(12, 'D'), "D"),
       Cat("WW", std::string(17, 'W'), "CWC", std::string(20, 'C'), "cCc", std::string(18, 'c'),
           "DcD", std::string(12, 'D'), "D")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.width));
    BoxRig rig;
    DrawFrame(rig.t.pc, rig.writer, BoxPlace{2, 2, c.width, 1, 1, true});
    const int edge = static_cast<int>(c.edge.size());
    const int shadow = static_cast<int>(c.shadow.size());
    EXPECT_EQ(rig.Colours(2, 2, edge), c.edge);
    EXPECT_EQ(rig.Chars(2, 2, edge), Cat("\xDA", Repeat(kH, edge - 2), "\xBF"));
    EXPECT_EQ(rig.Colours(2, 5, shadow), c.shadow);
    EXPECT_EQ(rig.Chars(2, 5, shadow), Cat("  ", Repeat(kUp, shadow - 2)));
  }
}

// From W = 4 on, the frame's shadow column is X + W + 11 and its shadow row covers X + 2 to
// X + W + 11; the box's shadow column is X + W + 2 while its shadow row reaches X + W + 11.
TEST(Boxes, ShadowReach) {
  for (uint8_t w : {uint8_t{4}, uint8_t{20}, uint8_t{67}}) {
    BoxRig rig;
    DrawFrame(rig.t.pc, rig.writer, BoxPlace{2, 1, w, 2, 5, true});
    EXPECT_EQ(rig.t.pc.CharAt(2 + w + 11, 2), 0xDB) << int(w);
    EXPECT_EQ(rig.t.pc.CharAt(2 + w + 11, 5), 0xDF) << int(w);
    EXPECT_EQ(rig.t.pc.CharAt(2 + 2, 5), 0xDF) << int(w);
    EXPECT_EQ(rig.t.pc.CharAt(2 + 1, 5), ' ') << int(w);
    BoxRig box_rig;
    DrawBox(box_rig.t.pc, box_rig.writer, box_rig.player, BoxPlace{2, 1, w, 2, 1, true});
    EXPECT_EQ(box_rig.t.pc.CharAt(2 + w + 2, 2), 0xDB) << int(w);
    EXPECT_EQ(box_rig.t.pc.CharAt(2 + w + 11, 5), 0xDF) << int(w);
  }
}

TEST(Boxes, LineEndedRowOnTheLastRowScrolls) {
  BoxRig rig;
  DrawBox(rig.t.pc, rig.writer, rig.player, BoxPlace{X, 22, 4, 2, 1, false});
  // The bottom edge on row 25 ended its line: everything moved up one row.
  EXPECT_EQ(rig.Chars(X, 21, 6), Cat(" ", Repeat(kLow, 4), " "));
  EXPECT_EQ(rig.Chars(X, 24, 6), Cat(" ", Repeat(kUp, 4), " "));
  // The move to row 27 is off the screen and ignored.
  EXPECT_EQ(rig.t.pc.CursorColumn(), 1);
  EXPECT_EQ(rig.t.pc.CursorRow(), 25);
}

TEST(Boxes, FlashBanner) {
  struct Case {
    const char* name;
    std::string text;
    std::string chars;
    std::string colours;
    uint8_t end_attr = 15;
  } cases[] = {
      {"ends in the brightest colour", "Hey", "Hey", "WWW"},
      {"a code in the text overrides the scheme", "ab|Rcd", "abcd", "WWRR", 12},
      {"an empty text only selects colours", "", " ", "w"},
      {"the joined text is cut at 255", std::string(255, 'x'), Cat(std::string(253, 'x'), " "),
       Cat(std::string(253, 'W'), "w")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoxRig rig;
    const int64_t start = rig.t.pc.NowNs();
    const int64_t busy = rig.t.pc.BusyNs();
    FlashBanner(rig.t.pc, rig.writer, 1, 3, c.text, 50, 1);
    const int n = static_cast<int>(c.chars.size());
    EXPECT_EQ(rig.Chars(1, 3, n), c.chars);
    EXPECT_EQ(rig.Colours(1, 3, n), c.colours);
    // Four writes, 50 ms after each, besides the writing's own time.
    EXPECT_EQ(rig.t.pc.NowNs() - start, 200'000'000 + (rig.t.pc.BusyNs() - busy));
    EXPECT_EQ(rig.t.pc.CurrentAttr(), c.end_attr);
  }
}

}  // namespace
}  // namespace vz
