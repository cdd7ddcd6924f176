// The magazine as a reader meets it: whole sessions on emulated time, the screen checked cell
// by cell where the menus fix it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "output/pipe_writer.h"
#include "reader/article_reader.h"
#include "shell/menu_texts.h"
#include "shell/tests/session.h"

namespace vz {
namespace {

using testing::Session;
using testing::SessionFiles;

struct AttrRun {
  int from, to;
  uint8_t attr;
};

struct BarRow {
  int item;
  std::string cells;
  std::vector<AttrRun> attrs;
};

// Row 1 as each bar leaves it: glyphs and colours column by column.
const BarRow kBarRows[] = {{1,
                            "\xDD"
                            " \xDE"
                            "\xFA"
                            "LanternBBS\xFA"
                            "\xDD"
                            "\xB1"
                            " \xFA"
                            "Velvet Static\xFA"
                            "   \xFA"
                            "Group Reviews\xFA"
                            "   \xFA"
                            "New Programs\xFA"
                            "  \xFA"
                            "Exit\xFA"
                            "   \xDE"
                            "",
                            {{1, 2, 0x7F},
                             {3, 3, 0x0F},
                             {4, 15, 0x70},
                             {16, 16, 0x08},
                             {17, 17, 0x07},
                             {18, 18, 0x77},
                             {19, 79, 0x70},
                             {80, 80, 0x78}}},
                           {2,
                            "\xDD"
                            "   LanternBBS\xFA"
                            "  \xDE"
                            "\xFA"
                            "Velvet Static\xFA"
                            "\xDD"
                            "\xB1"
                            " \xFA"
                            "Group Reviews\xFA"
                            "   \xFA"
                            "New Programs\xFA"
                            "  \xFA"
                            "Exit\xFA"
                            "   \xDE"
                            "",
                            {{1, 4, 0x7F},
                             {5, 17, 0x70},
                             {18, 18, 0x0F},
                             {19, 33, 0x70},
                             {34, 34, 0x08},
                             {35, 35, 0x07},
                             {36, 36, 0x77},
                             {37, 79, 0x70},
                             {80, 80, 0x78}}},
                           {3,
                            "\xDD"
                            "   LanternBBS\xFA"
                            "   \xFA"
                            "Velvet Static\xFA"
                            "  \xDE"
                            "\xFA"
                            "Group Reviews\xFA"
                            "\xDD"
                            "\xB1"
                            " \xFA"
                            "New Programs\xFA"
                            "  \xFA"
                            "Exit\xFA"
                            "   \xDE"
                            "",
                            {{1, 4, 0x7F},
                             {5, 35, 0x70},
                             {36, 36, 0x0F},
                             {37, 51, 0x70},
                             {52, 52, 0x08},
                             {53, 53, 0x07},
                             {54, 54, 0x77},
                             {55, 79, 0x70},
                             {80, 80, 0x78}}},
                           {4,
                            "\xDD"
                            "   LanternBBS\xFA"
                            "   \xFA"
                            "Velvet Static\xFA"
                            "   \xFA"
                            "Group Reviews\xFA"
                            "  \xDE"
                            "\xFA"
                            "New Programs\xFA"
                            "\xDD"
                            "\xB1"
                            "\xFA"
                            "Exit\xFA"
                            "   \xDE"
                            "",
                            {{1, 4, 0x7F},
                             {5, 53, 0x70},
                             {54, 54, 0x0F},
                             {55, 68, 0x70},
                             {69, 69, 0x08},
                             {70, 70, 0x07},
                             {71, 79, 0x70},
                             {80, 80, 0x78}}},
                           {5,
                            "\xDD"
                            "   LanternBBS\xFA"
                            "   \xFA"
                            "Velvet Static\xFA"
                            "   \xFA"
                            "Group Reviews\xFA"
                            "   \xFA"
                            "New Programs\xFA"
                            " \xDE"
                            "\xFA"
                            "Exit\xFA"
                            "\xDD"
                            "\xB1"
                            " \xDE"
                            "",
                            {{1, 4, 0x7F},
                             {5, 69, 0x70},
                             {70, 70, 0x0F},
                             {71, 76, 0x70},
                             {77, 77, 0x08},
                             {78, 78, 0x07},
                             {79, 79, 0x77},
                             {80, 80, 0x78}}}};

std::string Keys(const std::string& before, int rights) {
  std::string keys = before;
  for (int i = 0; i < rights; ++i) keys += " right";
  return keys;
}

void ExpectBar(Session& s, int item) {
  const BarRow& bar = kBarRows[item - 1];
  EXPECT_EQ(s.Row(1), bar.cells) << "bar of item " << item;
  for (const AttrRun& run : bar.attrs) {
    for (int c = run.from; c <= run.to; ++c) {
      EXPECT_EQ(s.Attr(c, 1), run.attr) << "item " << item << " column " << c;
    }
  }
}

TEST(MainMenu, EachBarMatchesItsCellsAndColours) {
  for (int item = 1; item <= 5; ++item) {
    Session s(Keys("space", item - 1));
    EXPECT_FALSE(s.ended());
    ExpectBar(s, item);
  }
}

TEST(MainMenu, ArrowsAndCapitalLettersWrapAround) {
  struct Case {
    const char* keys;
    int item;
  } cases[] = {
      {"space left", 5},         {"space right right right right right", 1},
      {"space M M", 3},          {"space K", 5},
      {"space m k esc f1 x", 1}, {"space right esc", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Session s(c.keys);
    ExpectBar(s, c.item);
  }
}

// The marquee brings the text in at column 79 one character a step; after k steps the first
// k characters stand in columns 80 - k to 79 (cyclically, trailing spaces and all, once the
// line is full).
TEST(MainMenu, MarqueeScrollsTheItemsTextInFromColumn79) {
  for (int item = 1; item <= 5; ++item) {
    SCOPED_TRACE(item);
    Session s(Keys("space", item - 1));
    const std::string_view text = MenuTexts[item + 5];
    const std::string line = s.Row(25, 1, 79);
    const std::size_t first_text = line.find_first_not_of(' ');
    ASSERT_NE(first_text, std::string::npos);
    const std::size_t shown = 79 - first_text;
    ASSERT_GE(shown, 20u) << "a second of marquee makes more than 20 steps";
    // Some number of steps k must give exactly this line.
    bool matched = false;
    for (std::size_t k = shown; k < shown + 2000 && !matched; ++k) {
      if (k > 79 && first_text != 0) break;
      std::string expected(first_text, ' ');
      for (std::size_t i = k - shown; i < k; ++i) expected += text[i % text.size()];
      matched = expected == line;
    }
    EXPECT_TRUE(matched) << "row 25: '" << line << "'";
    for (int c = static_cast<int>(first_text) + 1; c <= 79; ++c) EXPECT_EQ(s.Attr(c, 25), 14);
    EXPECT_EQ(s.Row(25, 80, 80), " ");  // column 80 keeps the backdrop's cell
  }
}

// Titles black on light grey; the current one bright cyan on cyan from column 12. Around an
// unlit title the box face shows: its light grey blocks, or the spaces of a full-width form.
void ExpectSection(Session& s, int section, int current) {
  const auto items = SectionItems(section);
  for (std::size_t n = 0; n < items.size(); ++n) {
    const SectionItem& item = items[n];
    SCOPED_TRACE(std::string(item.title));
    const int row = item.row;
    const int title_to = item.column + static_cast<int>(item.title.size()) - 1;
    EXPECT_EQ(s.Row(row, item.column, title_to), item.title);
    const bool lit = static_cast<int>(n) + 1 == current;
    const int lit_to = title_to + item.highlight_after;
    for (int c = 12; c <= 72; ++c) {
      const uint8_t ch = s.pc().CharAt(c, row);
      const uint8_t attr = s.Attr(c, row);
      if (lit && c <= lit_to) {
        EXPECT_EQ(attr, 0x3B) << "row " << row << " column " << c;
      } else if (c >= item.column && c <= title_to) {
        EXPECT_EQ(attr, 0x70) << "row " << row << " column " << c;
      } else {
        EXPECT_TRUE((ch == 0xDB && attr == 0x07) || (ch == ' ' && attr == 0x70))
            << "row " << row << " column " << c << ": " << int(ch) << "/" << int(attr);
      }
    }
  }
}

TEST(SectionMenu, OpensWithTitlesInPlaceAndTheFirstHighlighted) {
  for (int section = 1; section <= 4; ++section) {
    SCOPED_TRACE(section);
    Session s(Keys("space", section - 1) + " enter");
    ExpectSection(s, section, 1);
    // The marquee line was wiped before the box grew.
    EXPECT_EQ(s.Row(25, 1, 79), std::string(79, ' '));
  }
}

// The face of the growing box on its first inner row: light grey blocks between the lit left
// edge and the dark right one. 0 while no box stands there.
int BoxFaceWidth(const Frame& frame) {
  constexpr int kRow = 9;
  for (int c = 1; c < kColumns; ++c) {
    if (frame.Char(c, kRow) != 0xDB || frame.Attr(c, kRow) != 0x0F) continue;
    int w = 0;
    while (c + 1 + w <= kColumns && frame.Char(c + 1 + w, kRow) == 0xDB &&
           frame.Attr(c + 1 + w, kRow) == 0x07) {
      ++w;
    }
    if (w > 0) return w;
  }
  return 0;
}

// The drawing takes time on the PC, so the box is seen opening out of the middle: frames show
// it part-grown and widening, a quarter to half a second from the first to the whole width.
TEST(SectionMenu, TheBoxIsSeenGrowingOutOfTheMiddle) {
  struct Seen {
    int64_t time_ns;
    int width;
  };
  std::vector<Seen> seen;
  SessionFiles files;
  files.on_frame = [&](Machine&, const Frame& frame) {
    const int width = BoxFaceWidth(frame);
    if (width > 0 && (seen.empty() || seen.back().width != 67)) {
      seen.push_back({frame.time_ns, width});
    }
  };
  Session s("space right enter", files);
  ExpectSection(s, 2, 1);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().width, 67);
  int part_grown = 0;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    if (seen[i].width < 67) ++part_grown;
    if (i > 0) {
      EXPECT_GE(seen[i].width, seen[i - 1].width) << "frame " << i;
    }
  }
  EXPECT_GE(part_grown, 15) << "frames with the box part-grown";
  const int64_t growth_ms = (seen.back().time_ns - seen.front().time_ns) / 1'000'000;
  EXPECT_GE(growth_ms, 250);
  EXPECT_LE(growth_ms, 500);
}

TEST(SectionMenu, HighlightMovesWithoutWrapping) {
  struct Case {
    const char* keys;
    int section, current;
  } cases[] = {
      {"space right enter up", 2, 1},
      {"space right enter down", 2, 2},
      {"space right enter P P", 2, 3},
      {"space right enter down down down down down down down", 2, 6},
      {"space right enter down down down down down up", 2, 5},
      {"space right enter down H", 2, 1},
      {"space right right right enter down down down", 4, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Session s(c.keys);
    ExpectSection(s, c.section, c.current);
  }
}

TEST(SectionMenu, EscapeReturnsToTheSameMainItem) {
  Session s("space right right enter down esc");
  ExpectBar(s, 3);
  Session again("space right right enter down esc enter");
  ExpectSection(again, 3, 1);  // each opening starts on item 1 again
}

TEST(Reader, FirstScreenOfAnArticle) {
  // Section 2, item 1: lines 21-43, 23 lines; 13 of them show: 56 percent, a bar of 29.
  Session s("space right enter enter");
  EXPECT_EQ(s.Row(10, 15, 18), "56% ");
  EXPECT_EQ(s.Attr(15, 10), 0x0F);
  EXPECT_EQ(s.Attr(17, 10), 0x07);
  EXPECT_EQ(s.Row(10, 22, 73), std::string(29, '\xFE') + std::string(23, ' '));
  const uint8_t colours[13] = {1, 9, 11, 15, 15, 15, 15, 15, 15, 15, 11, 9, 1};
  for (int k = 0; k < 13; ++k) {
    EXPECT_EQ(s.Attr(1, 12 + k), colours[k]) << "row " << 12 + k;
    EXPECT_EQ(s.Attr(80, 12 + k), colours[k]) << "row " << 12 + k;
  }
  EXPECT_NE(s.Row(12).find_first_not_of(' '), std::string::npos);  // line 21 holds text
}

// The lines of VORTZINE.DAT, as the build wrote it.
std::vector<std::string> ArticleFileLines() {
  std::ifstream in(std::string(VZ_ISSUE_DIR) + "/VORTZINE.DAT", std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Every article of every section opens on its own range of the file: the reader's first rows
// show the range's first lines (79 columns of each), each title its own article.
TEST(Reader, EveryTitleOpensTheLinesItsTableEntryNames) {
  const std::vector<std::string> file = ArticleFileLines();
  ASSERT_FALSE(file.empty());
  std::vector<std::string> section_1_screens;
  for (int section = 1; section <= 4; ++section) {
    const auto items = SectionItems(section);
    for (std::size_t n = 0; n < items.size(); ++n) {
      const SectionItem& item = items[n];
      if (item.action != ItemAction::kReadArticle) continue;
      SCOPED_TRACE(std::string(item.title));
      std::string keys = Keys("space", section - 1) + " enter";
      for (std::size_t i = 0; i < n; ++i) keys += " down";
      Session s(keys + " enter");
      const int shown = std::min(kViewerRows, item.last_line - item.first_line + 1);
      std::string screen;
      for (int k = 0; k < shown; ++k) {
        std::string expected = file.at(static_cast<std::size_t>(item.first_line - 1 + k));
        expected.resize(kArticleLineWidth, ' ');
        EXPECT_EQ(s.Row(12 + k, 1, kArticleLineWidth), expected) << "row " << 12 + k;
        screen += s.Row(12 + k);
      }
      if (section == 1) section_1_screens.push_back(screen);
    }
  }
  ASSERT_EQ(section_1_screens.size(), 4u);
  for (std::size_t i = 0; i < section_1_screens.size(); ++i) {
    for (std::size_t j = i + 1; j < section_1_screens.size(); ++j)
      EXPECT_NE(section_1_screens[i], section_1_screens[j]) << i << " " << j;
  }
}

TEST(Reader, EscapeBringsTheSectionBackWithTheSameItem) {
  Session s("space right enter down enter esc");
  ExpectSection(s, 2, 2);
  EXPECT_TRUE(s.pc().GetCursorShape().Visible());  // slot 10 gives the cursor back
}

TEST(Reader, MissingArticleFileEndsWithItsMessage) {
  SessionFiles files;
  files.articles = false;
  Session s("space enter enter", files);
  ASSERT_TRUE(s.ended());
  EXPECT_EQ(s.exit_code(), 0);
  EXPECT_EQ(s.Row(1, 1, 52), "Fatal Error: Vortzine.dat NOT FOUND! Cannot Continue");
}

TEST(SpecialPages, SlideshowTakesThreeKeyBytes) {
  Session s("space right enter down down down enter space space space");
  EXPECT_EQ(s.pc().ConsoleRows(), 25);
  ExpectSection(s, 2, 4);
}

TEST(SpecialPages, ArrowKeysEndTwoPicturesEach) {
  // Up gives 0 then 72: the first ends picture 1, its scan code picture 2; the second Up ends
  // picture 3, and its 72 is the section menu's next key, so the highlight moves up to item 3.
  Session s("space right enter down down down enter up up");
  EXPECT_EQ(s.pc().ConsoleRows(), 25);
  ExpectSection(s, 2, 3);
}

TEST(SpecialPages, InfoPageWaitsForAKeyThenOpensItsArticle) {
  Session before_key("space right enter down down down down enter");
  EXPECT_NE(before_key.Row(10, 15, 18), "30% ");  // the info picture waits for its key
  Session s("space right enter down down down down enter space");
  // Lines 96-137: 42 lines, 13 shown: 30 percent.
  EXPECT_EQ(s.Row(10, 15, 18), "30% ");
}

// Each credit line on its own row, each character in the colour its line's codes (or, without
// one, the line before) give it; the rule's 79 cells fit the row, so nothing wraps.
TEST(ExitPage, CreditsStayAndTheExitCodeIsZero) {
  Session s("space left enter");
  ASSERT_TRUE(s.ended());
  EXPECT_EQ(s.exit_code(), 0);
  uint8_t colour = 7;
  for (std::size_t n = 0; n < CreditLines.size(); ++n) {
    const int row = static_cast<int>(n) + 1;
    const std::string_view line = CreditLines[n];
    int column = 1;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '|' && i + 1 < line.size()) {
        if (auto attr = PipeCodeAttr(static_cast<uint8_t>(line[i + 1]))) {
          colour = *attr;
          ++i;
          continue;
        }
      }
      ASSERT_LE(column, 80) << "row " << row;
      EXPECT_EQ(s.pc().CharAt(column, row), static_cast<uint8_t>(line[i])) << row << "/" << column;
      if (line[i] != ' ') {
        EXPECT_EQ(s.Attr(column, row), colour) << row << "/" << column;
      }
      ++column;
    }
    EXPECT_EQ(s.Row(row, column, 80), std::string(static_cast<std::size_t>(81 - column), ' '))
        << "row " << row;
  }
  EXPECT_EQ(s.Row(2, 1, 79).find(' '), std::string::npos);  // the rule
}

// A front end may ask the magazine to close (a door caller's time ran out): from whichever page
// waits for its reader, it leaves through the exit page and ends on the same credits, in 25
// rows, with the music stopped and exit code 0.
TEST(ExitPage, AskedToCloseFromAnyPageItLeavesThroughTheCredits) {
  Session normal("space left enter");
  ASSERT_TRUE(normal.ended());
  const std::string scripts[] = {
      "",                                             // the intro's raster bars
      "space",                                        // the main menu
      "space enter",                                  // a section menu
      "space enter enter",                            // an article
      "space right enter down down down enter",       // the slideshow, a 50-line picture
      "space right enter down down down down enter",  // the info page
  };
  for (const std::string& keys : scripts) {
    SessionFiles files;
    bool asked = false;
    files.on_frame = [&](Machine& pc, const Frame& frame) {
      if (!asked && frame.time_ns - pc.LastKeyReadNs() > 600'000'000) {
        pc.RequestClose();
        asked = true;
      }
    };
    Session s(keys, files);
    ASSERT_TRUE(s.ended()) << keys;
    EXPECT_EQ(s.exit_code(), 0) << keys;
    EXPECT_FALSE(s.playing_at_end()) << keys;
    EXPECT_EQ(s.pc().ConsoleRows(), 25) << keys;
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        ASSERT_EQ(s.pc().CharAt(column, row), normal.pc().CharAt(column, row))
            << keys << ": " << row << "/" << column;
        ASSERT_EQ(s.Attr(column, row), normal.Attr(column, row))
            << keys << ": " << row << "/" << column;
      }
    }
    EXPECT_EQ(s.pc().dac(), normal.pc().dac()) << keys << ": faded in";
  }
}

// Ctrl-C ends the run with 255 however long the script waited before it: a pending break is
// not an idle program.
TEST(Program, CtrlCEndsWith255) {
  for (const char* script :
       {"space ctrl-c", "space +3000 ctrl-c", "space right enter +2500 ctrl-c"}) {
    Session s(script);
    ASSERT_TRUE(s.ended()) << script;
    EXPECT_EQ(s.exit_code(), 255) << script;
  }
}

// Every console write notices a Ctrl-Break, also the writer's and the ANSI driver's single
// bytes: pressed while the music ramps down, the first credit character ends the program, and
// pressed while a section's titles shimmer in, the next title's writing ends it.
TEST(Program, CtrlCDuringTheExitPageOrTheShimmerEndsAtTheNextWrite) {
  SessionFiles exit_page;
  std::optional<int64_t> exit_bar_ns;
  exit_page.on_frame = [&](Machine& pc, const Frame& frame) {
    if (!exit_bar_ns && frame.Char(70, 1) == 0xDE && frame.Attr(70, 1) == 0x0F) {
      exit_bar_ns = frame.time_ns;  // the bar with Exit lit; Enter comes next
    }
    if (exit_bar_ns && frame.time_ns - *exit_bar_ns >= 400'000'000) pc.PushCtrlBreak();
  };
  Session credits("space left enter", exit_page);
  ASSERT_TRUE(credits.ended());
  EXPECT_EQ(credits.exit_code(), 255);
  EXPECT_EQ(credits.Row(1, 1, 3), "^C ");
  EXPECT_EQ(credits.Row(4), std::string(80, ' ')) << "no credits written";

  SessionFiles shimmer;
  shimmer.on_frame = [&](Machine& pc, const Frame& frame) {
    if (BoxFaceWidth(frame) == 67) pc.PushCtrlBreak();
  };
  Session section("space right enter", shimmer);
  ASSERT_TRUE(section.ended());
  EXPECT_EQ(section.exit_code(), 255);
  const SectionItem& last = SectionItems(2).back();
  EXPECT_NE(section.Row(last.row, last.column, last.column + 5), last.title.substr(0, 6))
      << "the last title was not reached";
}

TEST(Program, TheTourVisitsEverythingWithoutStarvingTheMusic) {
  std::ifstream in(std::string(VZ_SOURCE_DIR) + "/issue/tour.keys");
  const std::string keys((std::istreambuf_iterator<char>(in)), {});
  ASSERT_FALSE(keys.empty());
  Session s(keys);
  ASSERT_TRUE(s.ended());
  EXPECT_EQ(s.exit_code(), 0);
  EXPECT_EQ(s.starved_ms(), 0);
  EXPECT_GT(s.emulated_ms(), 60'000);
}

}  // namespace
}  // namespace vz
