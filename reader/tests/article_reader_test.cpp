#include "reader/article_reader.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "display/palette.h"
#include "machine/front_end.h"
#include "machine/machine.h"
#include "machine/program_end.h"
#include "reader/dos_text_file.h"
#include "testing/fake_dos_drive.h"
#include "testing/fake_music_kit.h"

namespace vz {
namespace {

// Feeds keys one at a time while the viewer waits, and notes the status line each time.
class ViewerFrontEnd : public FrontEnd {
 public:
  void OnFrame(Machine&, const Frame&) override {}
  void OnKeyRequest(Machine& pc) override {
    // A request made while a key is still buffered is passed over, so each key gets exactly one
    // record in both lists.
    if (pc.KeysBuffered() != 0 || keys.empty()) return;
    std::string status, top;
    for (int c = 15; c <= 73; ++c) status += static_cast<char>(pc.CharAt(c, 10));
    for (int c = 1; c <= 8; ++c) top += static_cast<char>(pc.CharAt(c, 12));
    seen.push_back(status);
    top_rows.push_back(top);
    pc.PushKey(keys.front());
    keys.pop_front();
  }
  std::deque<PcKey> keys;
  std::vector<std::string> seen;      // columns 15-73 of row 10 before each key
  std::vector<std::string> top_rows;  // columns 1-8 of the first text row before each key
};

struct ReaderRig {
  explicit ReaderRig(const std::string& file_text) {
    drive.files["VORTZINE.DAT"] = {file_text, std::nullopt};
  }

  testing::FakeDosDrive drive;
  ViewerFrontEnd front;
  Machine pc{front, MachineOptions{}};
  testing::FakeMusicKit player;
  Palette palette{pc, player};
  ArticleReader reader{pc, player, palette, drive};
};

// Each line carries its own number, so a test can tell from the text which line landed in an entry
// or row.
std::string Lines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

TEST(ArticleLoading, LineEndsLimitsAndRanges) {
  struct Case {
    const char* name;
    std::string file;
    int16_t first, last;
    std::vector<std::string> lines;
  } cases[] = {
      {"CR LF", "a\r\nb\r\nc\r\n", 1, 3, {"a", "b", "c"}},
      {"CR only", "a\rb\rc\r", 2, 3, {"b", "c"}},
      {"a lone LF stays in the line", "a\nb\r\nc\r\n", 1, 2, {"a\nb", "c"}},
      {"byte 26 ends the text", "a\r\nb\x1a\r\nc\r\n", 1, 3, {"a", "b"}},
      {"cut after the last line", "a\r\nb", 1, 9, {"a", "b"}},
      {"a range past the end", "a\r\nb\r\n", 5, 6, {""}},
      {"last before first", "a\r\nb\r\nc\r\n", 2, 1, {"b"}},
      {"an empty file", "", 1, 3, {""}},
      {"a long line keeps 79",
       std::string(100, 'x') + "\r\nnext\r\n",
       1,
       2,
       {std::string(79, 'x'), "next"}},
  };
  for (const Case& c : cases) {
    ReaderRig rig(c.file);
    // The file the drive opens, and the same bytes held in memory as an issue folder holds them.
    DataFiles held;
    held.Hold("VORTZINE.DAT", c.file);
    const DataFiles* const places[] = {nullptr, &held};
    for (const DataFiles* files : places) {
      SCOPED_TRACE(files ? "held" : "from the drive");
      DosTextFile file(rig.drive);
      ASSERT_TRUE(file.Open("VORTZINE.DAT", files));
      rig.reader.LoadArticleLines(file, c.first, c.last);
      ASSERT_EQ(rig.reader.LineCount(), c.lines.size()) << c.name;
      for (std::size_t i = 0; i < c.lines.size(); ++i) {
        EXPECT_EQ(rig.reader.ArticleLines()[i + 1], c.lines[i]) << c.name << " entry " << i + 1;
      }
      EXPECT_EQ(rig.reader.ArticleLines()[c.lines.size() + 1], " ") << c.name;  // blank entries
    }
  }
}

TEST(ArticleLoading, ARangeLongerThanTheBufferKeepsItsFirst200Lines) {
  ReaderRig rig(Lines(250));
  DosTextFile file(rig.drive);
  ASSERT_TRUE(file.Open("VORTZINE.DAT"));
  rig.reader.LoadArticleLines(file, 1, 250);
  EXPECT_EQ(rig.reader.LineCount(), 200);
  EXPECT_EQ(rig.reader.ArticleLines()[200], "line 200");
}

TEST(ReaderStatus, PercentAndBar) {
  struct Case {
    uint16_t top, count, percent;
    int16_t bar;
  } cases[] = {
      {1, 13, 100, 52}, {1, 14, 92, 48},     {2, 14, 100, 52}, {1, 11, 0, 0},
      {1, 1, 0, 0},     {1, 23, 56, 29},     {1, 12, 100, 52},  // 12 lines show whole
      {1, 200, 6, 3},   {188, 200, 100, 52},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReaderPercent(c.top, c.count), c.percent) << c.top << "/" << c.count;
    EXPECT_EQ(ReaderBarCells(c.percent), c.bar) << c.percent;
  }
}

// The percentage field (15-18) and the bar (22-73) as the viewer leaves them.
std::pair<std::string, std::string> Fields(const std::string& seen) {
  // The recorded status begins at column 15, so the bar at column 22 starts at offset 7.
  return {seen.substr(0, 4), seen.substr(7, 52)};
}

// Fourteen lines leave two top lines, 1 and 2, so a single Down reaches the end: 13 * 100 / 14 =
// 92 percent before it and 100 after.
TEST(Viewer, ScrollsOneLineAtATimeAndStopsAtBothEnds) {
  ReaderRig rig(Lines(14));
  rig.front.keys = {ExtendedKey(72), ExtendedKey(80), ExtendedKey(80), ExtendedKey(72),
                    CharKey(13),     CharKey('x'),    ExtendedKey(77), CharKey(27)};
  rig.reader.ReadArticle(1, 14);
  ASSERT_EQ(rig.front.seen.size(), 8u);
  // The character 0xFE is 254, the cell the reader draws its bar with.
  const std::string bar48 = std::string(48, '\xFE') + std::string(4, ' ');
  const std::string bar52(52, '\xFE');
  const std::pair<std::string, std::string> expected[] = {
      {"92% ", bar48},  // the start
      {"92% ", bar48},  // up at the top: nothing
      {"100%", bar52},  // down
      {"100%", bar52},  // down at the end: nothing
      {"92% ", bar48},  // up
      {"92% ", bar48},  // Enter, a letter and Right do nothing
      {"92% ", bar48}, {"92% ", bar48},
  };
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(Fields(rig.front.seen[i]), expected[i]) << i;
  // Escape fades out with the screen cleared and the palette black.
  EXPECT_EQ(rig.pc.CharAt(15, 10), ' ');
  EXPECT_EQ(rig.pc.GetDacEntry(7), (Rgb6{0, 0, 0}));
}

// Besides a line up and down, the reader pages twelve lines at a time and goes to either end,
// never past them; the percentage and bar follow.
TEST(Viewer, PagesAndEndsMoveTwelveLinesOrAllTheWay) {
  ReaderRig rig(Lines(40));
  constexpr uint8_t kPgUp = 73, kPgDn = 81, kHome = 71, kEnd = 79, kUp = 72;
  rig.front.keys = {ExtendedKey(kPgDn), ExtendedKey(kPgDn), ExtendedKey(kPgDn), ExtendedKey(kPgUp),
                    ExtendedKey(kHome), ExtendedKey(kPgUp), ExtendedKey(kEnd),  ExtendedKey(kEnd),
                    ExtendedKey(kUp),   CharKey(27)};
  rig.reader.ReadArticle(1, 40);
  // The top line before each key. With 40 lines the last is 28, so the third page down goes from
  // 25 to 28, and the page up after it to 16.
  const int tops[] = {1, 13, 25, 28, 16, 1, 1, 28, 28, 27};
  ASSERT_EQ(rig.front.top_rows.size(), std::size(tops));
  for (std::size_t i = 0; i < std::size(tops); ++i) {
    SCOPED_TRACE(i);
    std::string want = "line " + std::to_string(tops[i]);
    // Padded to eight columns, the width the front end records of the first text row.
    want.resize(8, ' ');
    EXPECT_EQ(rig.front.top_rows[i], want);
    const uint16_t percent = ReaderPercent(static_cast<uint16_t>(tops[i]), 40);
    std::string shown = std::to_string(percent) + "%";
    shown.resize(4, ' ');
    EXPECT_EQ(Fields(rig.front.seen[i]).first, shown);
  }
  EXPECT_EQ(Fields(rig.front.seen[7]).second, std::string(52, '\xFE'));
}

// Under 12 lines the percentage is 0 and the bar empty, though the whole article is visible. The
// record compared is the one taken before the first key.
TEST(Viewer, ShortArticlesShowZeroAndBlankRows) {
  ReaderRig rig(Lines(5));
  rig.front.keys = {ExtendedKey(80), CharKey(27)};
  rig.reader.ReadArticle(1, 5);
  EXPECT_EQ(Fields(rig.front.seen[0]), std::make_pair(std::string("0%  "), std::string(52, ' ')));
}

// A missing file, and a read that fails once the file is open, end the program with their
// messages (the second as the run-time library reports it), the music stopped and released.
TEST(Viewer, AMissingFileOrAFailedReadEndsTheProgramWithItsMessage) {
  struct Case {
    const char* name;
    bool missing;
    std::optional<std::size_t> fails_at;
    int exit_code;
    std::string message;
  } cases[] = {
      {"missing", true, std::nullopt, 0, "Fatal Error: Vortzine.dat NOT FOUND! Cannot Continue"},
      {"a failed read", false, 20, 100, "Runtime error 100 at 0001:02A7."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderRig rig(Lines(30));
    if (c.missing) rig.drive.files.clear();
    if (c.fails_at) rig.drive.files["VORTZINE.DAT"].fails_at = c.fails_at;
    try {
      rig.reader.ReadArticle(5, 10);
      ADD_FAILURE() << "the reader returned";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.exit_code, c.exit_code);
    }
    std::string row;
    for (int col = 1; col <= static_cast<int>(c.message.size()); ++col) {
      row += static_cast<char>(rig.pc.CharAt(col, 1));
    }
    EXPECT_EQ(row, c.message);
    EXPECT_EQ(rig.player.calls, (std::vector<std::string>{"stop", "free"}));
  }
}

}  // namespace
}  // namespace vz
