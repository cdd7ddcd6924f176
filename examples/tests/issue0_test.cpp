// The sample issue, issue 0, as a reader meets it: whole sessions on emulated time from its
// folder, the screens laid out by the rules (not by hand), and the program run on the folder
// and on the files it exports.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "formats/cp437.h"
#include "issue_folder/issue_folder.h"
#include "issue_folder/menu_layout.h"
#include "output/pipe_writer.h"
#include "shell/tests/session.h"
#include "testing/host_folder.h"
#include "testing/json_value.h"

namespace vz {
namespace {

using testing::Session;
using testing::SessionFiles;

const std::string kFolder = std::string(VZ_SOURCE_DIR) + "/examples/issue0";

// The folder is read once, on the first call, and kept until the program ends. Sessions hold a
// pointer to this issue, so it must outlive each of them.
const Issue& IssueZero() {
  static const std::unique_ptr<HeldIssue> held = [] {
    const testing::HostFolder host;
    IssueFolder folder = ReadIssueFolder(kFolder, host.files, host.modules);
    // ASSERT cannot be used here, because it returns without a value and this lambda must return
    // one.
    EXPECT_TRUE(folder.faults.empty()) << folder.faults.front();
    return HoldIssue(std::move(folder));
  }();
  return held->issue();
}

// The switches turn off the session's own music and articles, so what a test sees comes from the
// sample issue.
SessionFiles IssueZeroFiles() {
  SessionFiles files;
  files.music = false;  // the issue holds its own
  files.articles = false;
  files.issue = &IssueZero();
  return files;
}

// The same script is passed to the program by RunTour, so the tour in a Session and the tour of
// the binary press the same keys.
std::string TourKeys() {
  std::ifstream in(kFolder + "/tour.keys");
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Keys("+3000 space", 2) gives "+3000 space right right"; with 0 the text comes back unchanged.
std::string Keys(const std::string& before, int rights) {
  std::string keys = before;
  for (int i = 0; i < rights; ++i) keys += " right";
  return keys;
}

// The bar's items where the rule puts them: from column 4, three cells apart.
struct BarPlace {
  const char* text;
  int column;
};
// Each column is the one before plus that text's length plus 3: Welcome with its two dots is 9
// cells, so the next item starts at 4 + 9 + 3 = 16. Exit is split into two literals because E is a
// hex digit and would otherwise be taken into the \xFA escape.
constexpr BarPlace kBar[] = {{"\xFAWelcome\xFA", 4},
                             {"\xFAThe Engine\xFA", 16},
                             {"\xFAPictures\xFA", 31},
                             {"\xFATunes & Checks\xFA", 44},
                             {"\xFA"
                              "Exit\xFA",
                              63}};

TEST(IssueZero, BarFollowsTheRuleForEveryLitItem) {
  for (int lit = 1; lit <= 5; ++lit) {
    SCOPED_TRACE(lit);
    Session s(Keys("+3000 space", lit - 1), IssueZeroFiles());
    const BarPlace& item = kBar[lit - 1];
    const int length = static_cast<int>(std::string_view(item.text).size());
    const int end = item.column + length - 1;
    // After the last item there is no next one, so its gap runs up to the bar's closing cell in
    // column 80.
    const int next = lit < 5 ? kBar[lit].column : 80;
    for (const BarPlace& other : kBar) {
      const int to = other.column + static_cast<int>(std::string_view(other.text).size()) - 1;
      EXPECT_EQ(s.Row(1, other.column, to), other.text);
    }
    for (int c = 1; c <= 80; ++c) {
      // Later tests override earlier ones, so their order matters. With Welcome lit (columns 4 to
      // 12), column 3 is 0x0F, 13 is 0x08, 14 is 0x07 and 15 is 0x77; the text itself and the
      // other items stay 0x70.
      uint8_t want = 0x70;  // black on light grey
      if (c == 1 || (c < item.column - 1 && s.pc().CharAt(c, 1) == ' ' && c < kBar[0].column))
        want = 0x7F;
      if (c == item.column - 1) want = 0x0F;
      if (c == end + 1) want = 0x08;
      if (c == end + 2) want = 0x07;
      if (c > end + 2 && c < next) want = 0x77;
      if (c == 80) want = 0x78;
      EXPECT_EQ(s.Attr(c, 1), want) << "column " << c;
    }
    // The lit item is framed by a right half block before it and a left half block after it,
    // followed by a medium shade.
    EXPECT_EQ(s.pc().CharAt(item.column - 1, 1), 0xDE);
    EXPECT_EQ(s.pc().CharAt(end + 1, 1), 0xDD);
    EXPECT_EQ(s.pc().CharAt(end + 2, 1), 0xB1);
    EXPECT_EQ(s.pc().CharAt(80, 1), 0xDE);
  }
}

// Titles centred in the 61 cells from column 12, the odd cell after; the current one bright
// cyan on cyan over 59 cells, to column 70.
TEST(IssueZero, SectionTitlesAreCentredAndTheHighlightCovers59Cells) {
  // One right reaches the second section, enter opens it and down moves to its second title, which
  // stands on row 11.
  Session s("+3000 space right enter down", IssueZeroFiles());
  const auto items = IssueZero().sections[2];
  ASSERT_EQ(items.size(), 3u);
  for (std::size_t n = 0; n < items.size(); ++n) {
    const SectionItem& item = items[n];
    const int length = static_cast<int>(item.title.size());
    // The division rounds down: a title of 20 starts at 12 + 20 = 32, with 20 cells before it and
    // 21 after.
    EXPECT_EQ(item.column, 12 + (61 - length) / 2);
    EXPECT_EQ(s.Row(10 + static_cast<int>(n), item.column, item.column + length - 1), item.title);
  }
  for (int c = 12; c <= 72; ++c) {
    // Comparing the two conditions checks both sides at once: columns 12 to 70 must have the
    // highlight, 71 and 72 must not.
    EXPECT_EQ(s.Attr(c, 11) == 0x3B, c <= 70) << "column " << c;
  }
}

// The reader's rows show the lines of the article the title names, in code page 437.
void ExpectArticle(Session& s, const std::string& file, int skip_rows = 0) {
  std::ifstream in(kFolder + "/articles/" + file);
  std::string line;
  // At most 13 lines are compared, rows 12 to 24; a shorter article leaves the rows after its end
  // unchecked.
  for (int row = 12; row <= 24 && std::getline(in, line); ++row) {
    std::string expected;
    // The loop has no step of its own: NextUtf8 moves at past the character it reads. Each
    // character of an article needs a place in code page 437, as both results are dereferenced.
    for (std::size_t at = 0; at < line.size();)
      expected += char(*UnicodeToCp437(*NextUtf8(line, at)));
    // Pads short lines with spaces, so leftovers from an earlier screen would fail; column 80 is
    // not compared.
    expected.resize(79, ' ');
    EXPECT_EQ(s.Row(row + skip_rows, 1, 79), expected) << file << " row " << row;
  }
}

TEST(IssueZero, TitlesOpenTheirArticlesAndPages) {
  Session welcome("+3000 space enter enter", IssueZeroFiles());
  ExpectArticle(welcome, "01-welcome.txt");
  Session folder("+3000 space enter down enter", IssueZeroFiles());
  ExpectArticle(folder, "02-the-folder.txt");
  // This title shows a picture first; the space added in the next session moves on from it to the
  // article.
  Session info_picture("+3000 space right enter enter", IssueZeroFiles());
  EXPECT_NE(info_picture.Row(4).find("Vortzine Engine"), std::string::npos);
  Session info("+3000 space right enter enter space", IssueZeroFiles());
  ExpectArticle(info, "07-about-the-engine.txt");
  Session checking("+3000 space right right right enter down enter", IssueZeroFiles());
  ExpectArticle(checking, "05-checking.txt");
}

TEST(IssueZero, SlideshowShowsItsPicturesAndComesBack) {
  Session first("+3000 space right enter down enter +3000", IssueZeroFiles());
  EXPECT_EQ(first.pc().ConsoleRows(), 50);
  const ScreenImage& slide = IssueZero().Picture(PictureRole::kSlide1);
  for (int row = 1; row <= 50; ++row) {
    for (int c = 1; c <= 80; ++c) {
      // Cells are two bytes: row 2, column 3 is at (80 + 2) * 2 = 164.
      const std::size_t at = ((row - 1) * 80 + c - 1) * 2;
      ASSERT_EQ(first.pc().CharAt(c, row), slide.cells[at]) << row << "/" << c;
      ASSERT_EQ(first.Attr(c, row), slide.cells[at + 1]) << row << "/" << c;
    }
  }
  // Three spaces take the reader through the slideshow and back to the menu, which must be in 25
  // rows again.
  Session back("+3000 space right enter down enter space space space", IssueZeroFiles());
  EXPECT_EQ(back.pc().ConsoleRows(), 25);
  EXPECT_EQ(back.Attr(20, 11), 0x3B);  // the slideshow's title is still lit
}

// The whole tour, to the credits, each character in the colour its line's codes give it.
TEST(IssueZero, TourVisitsEverythingAndEndsOnItsCredits) {
  Session s(TourKeys(), IssueZeroFiles());
  // The checks below read the final screen, which holds the credits only once the session has
  // ended.
  ASSERT_TRUE(s.ended());
  EXPECT_EQ(s.exit_code(), 0);
  EXPECT_EQ(s.starved_ms(), 0);
  EXPECT_GT(s.emulated_ms(), 60'000);
  // Declared outside the loops because a colour set in one line carries on into the next.
  uint8_t colour = 7;
  const auto credits = IssueZero().credit_lines;
  ASSERT_EQ(credits.size(), 8u);
  for (std::size_t n = 0; n < credits.size(); ++n) {
    const int row = static_cast<int>(n) + 1;
    int column = 1;
    for (std::size_t i = 0; i < credits[n].size(); ++i) {
      const char ch = credits[n][i];
      // A bar and a code that PipeCodeAttr knows take two characters of the line but no column on
      // screen. A bar at the end of the line, or before anything else, is printed as itself.
      if (ch == '|' && i + 1 < credits[n].size()) {
        if (auto attr = PipeCodeAttr(static_cast<uint8_t>(credits[n][i + 1]))) {
          colour = *attr;
          ++i;
          continue;
        }
      }
      EXPECT_EQ(s.pc().CharAt(column, row), static_cast<uint8_t>(ch)) << row << "/" << column;
      // The colour of a space is left unchecked.
      if (ch != ' ') {
        EXPECT_EQ(s.Attr(column, row), colour) << row << "/" << column;
      }
      ++column;
    }
  }
}

// exit_code stays -1 when the program did not exit normally, and report is empty when its JSON
// could not be parsed.
struct Ran {
  int exit_code = -1;
  std::string screen;
  std::optional<testing::JsonValue> report;
};

// Output goes to fixed names in scratch, so each run needs its own folder: otherwise a run that
// wrote nothing could be judged by the files of the one before.
Ran RunTour(const std::string& issue_dir, const testing::TempDir& scratch) {
  const std::string screen = scratch.File("screen.txt"), report = scratch.File("report.json");
  const std::string command = std::string(VORTZINE_BINARY) + " --headless --issue " + issue_dir +
                              " --keys " + kFolder + "/tour.keys --screen " + screen +
                              " --report " + report;
  // system waits for the program and returns a wait status, not the exit code, so it is decoded
  // before use; both files are read only after that.
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, testing::ReadFile(screen),
          testing::JsonReader::Parse(testing::ReadFile(report))};
}

// The program itself runs the folder, and the files it exports from it (what a web page or a
// door is given) run the same to the same last screen.
TEST(IssueZero, TheProgramRunsTheFolderAndWhatItExports) {
  testing::TempDir scratch;
  const Ran folder = RunTour(kFolder, scratch);
  EXPECT_EQ(folder.exit_code, 0);
  // The report is dereferenced from here on, so a missing one must end the test.
  ASSERT_TRUE(folder.report);
  EXPECT_TRUE(folder.report->Member("ended")->boolean);
  EXPECT_EQ(folder.report->Member("audio_starved_ms")->number, 0);
  EXPECT_NE(folder.screen.find("the sample issue of the engine"), std::string::npos);

  const std::string exported = scratch.File("exported");
  const std::string command =
      std::string(VORTZINE_BINARY) + " --issue " + kFolder + " --export-issue " + exported;
  ASSERT_EQ(std::system(command.c_str()), 0);
  for (const char* name : {"VORTZINE.DAT", "MAGMUSIC.0", "MAGMUSIC.1", "VORTZINE.TAB"}) {
    EXPECT_TRUE(std::filesystem::is_regular_file(exported + "/" + name)) << name;
  }
  // The exported music must equal the held bytes exactly.
  EXPECT_EQ(testing::ReadFile(exported + "/MAGMUSIC.0"), *IssueZero().files->Held("MAGMUSIC.0"));
  testing::TempDir again;
  const Ran built = RunTour(exported, again);
  EXPECT_EQ(built.exit_code, 0);
  EXPECT_EQ(built.screen, folder.screen);
  // Equal emulated times show that both runs took the same course, beyond ending on the same
  // screen.
  EXPECT_EQ(built.report->Member("emulated_ms")->number,
            folder.report->Member("emulated_ms")->number);
}

}  // namespace
}  // namespace vz
