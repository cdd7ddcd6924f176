#include "host/terminal/screen_fit.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace vz {
namespace {

constexpr PcKey kSpace{' ', scan::kSpace};
constexpr PcKey kPgDn = ExtendedKey(scan::kPgDn);
constexpr PcKey kPgUp = ExtendedKey(scan::kPgUp);

// A resolved page whose every row says which it is, in its first column.
TermScreen NumberedPage(int rows) {
  TermScreen screen;
  screen.rows = rows;
  for (int row = 1; row <= rows; ++row) screen.At(1, row).glyph = static_cast<char32_t>(row);
  return screen;
}

// What the screen shows of a tall page: the page row each screen row holds (0 for the mark),
// and the mark's text.
struct Shown {
  std::vector<int> rows;
  std::string mark;
};
Shown ShownOf(const ScreenFit& fit) {
  TermScreen screen = NumberedPage(fit.page_rows());
  fit.Cut(screen, ColourDepth::kTrueColour);
  Shown out;
  EXPECT_EQ(screen.rows, fit.rows());
  for (int row = 1; row < screen.rows; ++row) {
    out.rows.push_back(static_cast<int>(screen.At(1, row).glyph));
  }
  for (int column = 1; column <= kColumns; ++column) {
    out.mark += static_cast<char>(screen.At(column, screen.rows).glyph);
  }
  out.mark = out.mark.substr(out.mark.find_first_not_of(' '));
  out.mark.erase(out.mark.find_last_not_of(' ') + 1);
  return out;
}

TEST(ScreenFitTest, KeysTypedAtTheNoticeNeverReachTheMagazine) {
  ScreenFit fit("the terminal", "");
  fit.SetScreenSize(70, 20);
  EXPECT_TRUE(fit.TooSmall());
  for (const PcKey key : {CharKey(27), CharKey('q'), CharKey(13), kSpace}) {
    EXPECT_FALSE(fit.TakeKey(key));
  }
  EXPECT_TRUE(fit.TakeKeys().empty());
  fit.SetScreenSize(80, 25);
  EXPECT_TRUE(fit.TakeKeys().empty()) << "nothing was kept for when the page shows";
  // Once it shows, the keys are the magazine's, as many as the BIOS ring holds.
  for (int i = 0; i < 20; ++i) EXPECT_FALSE(fit.TakeKey(CharKey('a')));
  EXPECT_EQ(fit.TakeKeys().size(), 15u);
  EXPECT_TRUE(fit.TakeKeys().empty());
}

TEST(ScreenFitTest, ATallPageIsShownCutOnceAKeySaysSo) {
  ScreenFit fit("the terminal", "");
  fit.SetScreenSize(80, 30);
  fit.SetPageRows(50);
  EXPECT_TRUE(fit.TooSmall());
  EXPECT_TRUE(fit.MayShowCut());
  EXPECT_TRUE(fit.TakeKey(CharKey('x'))) << "the answer, not the magazine's key";
  EXPECT_FALSE(fit.TooSmall());
  EXPECT_EQ(fit.NeededRows(), 25);
  EXPECT_TRUE(fit.TakeKeys().empty());
  // The next tall page asks again.
  fit.SetPageRows(25);
  fit.SetPageRows(50);
  EXPECT_TRUE(fit.TooSmall());
  // Under 25 rows there is nothing to offer.
  fit.SetScreenSize(80, 24);
  EXPECT_FALSE(fit.MayShowCut());
  EXPECT_FALSE(fit.TakeKey(kSpace));
  EXPECT_TRUE(fit.TooSmall());
}

// The cut page a part at a time: Space and PgDn go on, PgUp goes back, and the key after the
// last part (or any other key) is the magazine's, with the view back at the top.
TEST(ScreenFitTest, TheCutPageIsSeenWholeAPartAtATime) {
  const auto rows = [](int first, int last) {
    std::vector<int> out;
    for (int row = first; row <= last; ++row) out.push_back(row);
    return out;
  };
  struct Case {
    int screen_rows;
    std::vector<Shown> parts;
  } cases[] = {
      {30,
       {{rows(1, 29), "-- cut: rows 1-29 of 50 - Space/PgDn shows the rest --"},
        {rows(22, 50), "-- cut: rows 22-50 of 50 - PgUp goes back, other keys go on --"}}},
      {25,
       {{rows(1, 24), "-- cut: rows 1-24 of 50 - Space/PgDn shows more --"},
        {rows(25, 48), "-- cut: rows 25-48 of 50 - Space/PgDn shows the rest, PgUp goes back --"},
        {rows(27, 50), "-- cut: rows 27-50 of 50 - PgUp goes back, other keys go on --"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen_rows);
    ScreenFit fit("the terminal", "");
    fit.SetScreenSize(80, c.screen_rows);
    fit.SetPageRows(50);
    ASSERT_TRUE(fit.TakeKey(kSpace));
    for (std::size_t part = 0; part < c.parts.size(); ++part) {
      SCOPED_TRACE(part);
      const Shown shown = ShownOf(fit);
      EXPECT_EQ(shown.rows, c.parts[part].rows);
      EXPECT_EQ(shown.mark, c.parts[part].mark);
      if (part + 1 < c.parts.size()) {
        EXPECT_TRUE(fit.TakeKey(part % 2 ? kPgDn : kSpace));
      }
    }
    EXPECT_TRUE(fit.TakeKeys().empty()) << "paging is not the magazine's";
    EXPECT_TRUE(fit.TakeKey(kPgUp));
    EXPECT_EQ(ShownOf(fit).mark, c.parts[c.parts.size() - 2].mark);
    EXPECT_TRUE(fit.TakeKey(kPgDn));
    // The last part: Space goes on to the magazine and the view is back at the top.
    EXPECT_TRUE(fit.TakeKey(kSpace));
    EXPECT_EQ(fit.TakeKeys(), std::deque<PcKey>{kSpace});
    EXPECT_EQ(ShownOf(fit).mark, c.parts[0].mark);
    // On the top part, PgUp and any key but Space and PgDn are the magazine's at once.
    EXPECT_FALSE(fit.TakeKey(kPgUp));
    EXPECT_FALSE(fit.TakeKey(CharKey(27)));
    EXPECT_EQ(fit.TakeKeys(), (std::deque<PcKey>{kPgUp, CharKey(27)}));
  }
}

TEST(ScreenFitTest, TheCutKeepsItsPartThroughResizesAndTheCursorOnlyWhereItsRowShows) {
  ScreenFit fit("the terminal", "");
  fit.SetScreenSize(80, 25);
  fit.SetPageRows(50);
  fit.TakeKey(kSpace);
  fit.TakeKey(kSpace);
  fit.TakeKey(kSpace);
  EXPECT_EQ(ShownOf(fit).rows.front(), 27);
  // Taller: fewer parts, and the last is still shown; tall enough, nothing is cut.
  fit.SetScreenSize(80, 30);
  EXPECT_EQ(ShownOf(fit).rows.front(), 22);
  fit.SetScreenSize(80, 50);
  TermScreen whole = NumberedPage(50);
  fit.Cut(whole, ColourDepth::kTrueColour);
  EXPECT_EQ(whole.rows, 50);
  EXPECT_EQ(static_cast<int>(whole.At(1, 50).glyph), 50);
  fit.SetScreenSize(80, 30);
  for (const auto& [cursor_row, visible, shown_row] :
       {std::tuple{30, true, 9}, {21, false, 21}, {50, true, 29}}) {
    TermScreen screen = NumberedPage(50);
    screen.cursor_visible = true;
    screen.cursor_row = cursor_row;
    fit.Cut(screen, ColourDepth::kTrueColour);
    EXPECT_EQ(screen.cursor_visible, visible) << cursor_row;
    if (visible) {
      EXPECT_EQ(screen.cursor_row, shown_row) << cursor_row;
    }
  }
}

// A 25-row page on a screen one row short, where that is allowed, is shown without the first
// row that carries nothing (one glyph across, else a repeat of the row above): never the top
// row, the bottom one or the cursor's; with none of them, the second row goes (or the third,
// the cursor being on the second). The cursor moves up with the rows below the one left out.
TEST(ScreenFitTest, AScreenOneRowShortLeavesOutARowThatCarriesNothing) {
  ScreenFit fit("the terminal", "");
  fit.SetScreenSize(80, 24);
  fit.SetPageRows(25);
  EXPECT_TRUE(fit.TooSmall()) << "not unless allowed";
  fit.AllowOneRowShort(true);
  EXPECT_FALSE(fit.TooSmall());
  const struct {
    std::vector<int> uniform;  // rows made one glyph across
    int repeated;              // a row made the same as the one above, or 0
    int cursor;                // the cursor's row, or 0 for a hidden cursor
    int left_out;
  } cases[] = {
      {{}, 0, 0, 2},   {{}, 0, 2, 3},     {{9}, 0, 0, 9},     {{9, 18}, 0, 9, 18}, {{9}, 0, 9, 2},
      {{}, 14, 0, 14}, {{20}, 14, 0, 20}, {{1, 25}, 0, 0, 2}, {{}, 14, 14, 2},
  };
  for (const auto& c : cases) {
    TermScreen screen = NumberedPage(25);
    for (const int row : c.uniform) screen.At(1, row) = screen.At(2, row);
    if (c.repeated != 0) screen.At(1, c.repeated) = screen.At(1, c.repeated - 1);
    screen.cursor_visible = c.cursor != 0;
    screen.cursor_row = c.cursor != 0 ? c.cursor : 25;
    const TermScreen page = screen;
    fit.Cut(screen, ColourDepth::kTrueColour);
    ASSERT_EQ(screen.rows, 24);
    for (int row = 1; row <= 24; ++row) {
      const int from = row < c.left_out ? row : row + 1;
      EXPECT_EQ(screen.At(1, row), page.At(1, from)) << "row " << row << ", case " << c.left_out;
    }
    if (c.cursor != 0) {
      EXPECT_EQ(screen.cursor_row, c.cursor < c.left_out ? c.cursor : c.cursor - 1);
    }
  }
  fit.SetScreenSize(79, 24);
  EXPECT_TRUE(fit.TooSmall());
  fit.SetScreenSize(80, 23);
  EXPECT_TRUE(fit.TooSmall());
  EXPECT_NE(fit.Notice(false).find("Vortzine needs an 80x24 terminal - this one is 80x23"),
            std::string::npos);
}

TEST(ScreenFitTest, TheMarkIsInTheStandardColoursOfTheDepth) {
  ScreenFit fit("the terminal", "");
  fit.SetScreenSize(80, 30);
  fit.SetPageRows(50);
  fit.TakeKey(kSpace);
  for (const ColourDepth depth :
       {ColourDepth::kTrueColour, ColourDepth::k256, ColourDepth::k16, ColourDepth::kAnsiBbs}) {
    TermScreen screen = NumberedPage(50);
    fit.Cut(screen, depth);
    EXPECT_EQ(screen.At(1, 30), StandardCell(U' ', 0x70, depth));
    EXPECT_EQ(screen.At(40, 30).bg, StandardCell(U' ', 0x70, depth).bg);
  }
  EXPECT_EQ(StandardCell(U'a', 0x70, ColourDepth::kTrueColour), (TermCell{U'a', 0, 0xAAAAAA}));
  EXPECT_EQ(StandardCell(U'a', 0x1F, ColourDepth::k16), (TermCell{U'a', 15, 1}));
}

TEST(ScreenFitTest, TheNoticeIsCentredAndSaysWhatToDo) {
  ScreenFit fit("the terminal", "or run it elsewhere");
  fit.SetScreenSize(60, 10);
  EXPECT_EQ(fit.Notice(false),
            "\x1b[0m\x1b[2J\x1b[?25l"
            "\x1b[4;5HVortzine needs an 80x25 terminal - this one is 60x10"
            "\x1b[5;4HMake the terminal at least 80x25, or run it elsewhere"
            "\x1b[6;11HUntil then keys do nothing; Ctrl-C quits");
  const std::string synchronized = fit.Notice(true);
  EXPECT_TRUE(synchronized.starts_with("\x1b[?2026h")) << synchronized;
  EXPECT_TRUE(synchronized.ends_with("\x1b[?2026l")) << synchronized;
  fit.SetScreenSize(80, 25);
  fit.SetPageRows(50);
  const std::string offer = fit.Notice(false);
  EXPECT_NE(offer.find("Make the terminal at least 80x50, or run it elsewhere"), std::string::npos);
  EXPECT_NE(offer.find("Any key shows this 50-line page cut to 25 rows; Ctrl-C quits"),
            std::string::npos);
  EXPECT_NE(ScreenFit("your window", "").Notice(false).find("Make your window at least 80x25\x1b"),
            std::string::npos);
}

}  // namespace
}  // namespace vz
