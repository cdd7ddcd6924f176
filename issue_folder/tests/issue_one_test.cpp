// Issue 1 read from its folder: the rules and its issue.toml's own keys give back the tables that
// were made by hand, byte for byte; the built-in tables and the built files are the folder's.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include "issue_folder/issue_folder.h"
#include "issue_folder/menu_layout.h"
#include "issue_folder/tests/issue_one_by_hand.h"
#include "shell/menu_texts.h"
#include "testing/host_folder.h"
#include "testing/test_files.h"

namespace vz {
namespace {

// Issue 1's four sections and Exit.
constexpr int kItems = kBuiltInSections + 1;

const IssueFolder& IssueOne() {
  static const testing::HostFolder host;
  static const IssueFolder folder =
      ReadIssueFolder(std::string(VZ_SOURCE_DIR) + "/issue", host.files, host.modules);
  return folder;
}

TEST(IssueOne, FolderHasNoFault) {
  EXPECT_TRUE(IssueOne().faults.empty()) << IssueOne().faults.front();
  EXPECT_EQ(IssueSummary(IssueOne()),
            "issue \"Vortzine #1 (July 1995)\" is ready: 4 sections with 18 titles, 17 articles in "
            "958 lines of VORTZINE.DAT, 7 pictures, 2 modules");
}

TEST(IssueOne, BarsAreTheHandMadeBytes) {
  ASSERT_EQ(IssueOne().data.bars.size(), std::size_t{kItems});
  ASSERT_EQ(IssueOne().data.marquees.size(), std::size_t{kItems});
  for (int item = 1; item <= kItems; ++item) {
    SCOPED_TRACE(item);
    EXPECT_EQ(IssueOne().data.bars[item - 1], by_hand::kMenuTexts[item]);
    EXPECT_EQ(IssueOne().data.marquees[item - 1], by_hand::kMenuTexts[item + kItems]);
  }
}

// The bar's rule alone, on issue 1's items: with its two departures it gives the hand-made
// bytes; without them the first item keeps its left dot and Exit moves a cell to the right.
TEST(IssueOne, BarRuleNeedsExactlyTheTwoDepartures) {
  const char* texts[] = {"\xFALanternBBS\xFA", "\xFAVelvet Static\xFA", "\xFAGroup Reviews\xFA",
                         "\xFANew Programs\xFA",
                         "\xFA"
                         "Exit\xFA"};
  BarItems items(kItems);
  const BarItem* previous = nullptr;
  for (int k = 0; k < kItems; ++k) {
    items[k] = {texts[k], texts[k], 0};
    items[k].column = RuleBarColumn(previous);
    previous = &items[k];
  }
  EXPECT_EQ(items[4].column, 72);  // three cells after New Programs, which ends in column 68
  BarItems issue_one = items;
  issue_one[0].unlit = " LanternBBS\xFA";
  issue_one[4].column = 71;
  for (int lit = 1; lit <= kItems; ++lit) {
    SCOPED_TRACE(lit);
    EXPECT_EQ(BarStream(issue_one, lit), by_hand::kMenuTexts[lit]);
    EXPECT_NE(BarStream(items, lit), by_hand::kMenuTexts[lit]);
  }
}

// Every title sits where the rule puts it except the six issue.toml gives a column, and has the
// rule's highlight except in section 2 and on one review, which issue.toml gives 60 cells.
TEST(IssueOne, TitlesAreTheHandMadeTableAndTheKeysAreWhereTheRuleIsLeft) {
  const std::set<std::pair<int, int>> placed_by_hand = {{1, 1}, {1, 2}, {1, 3},
                                                        {2, 1}, {3, 3}, {4, 1}};
  const std::set<std::pair<int, int>> wide_highlight = {{2, 1}, {2, 2}, {2, 3}, {2, 4},
                                                        {2, 5}, {2, 6}, {3, 5}};
  ASSERT_EQ(IssueOne().data.sections.size(), std::size_t{kBuiltInSections});
  for (int s = 1; s <= kBuiltInSections; ++s) {
    const auto hand = by_hand::Section(s);
    const auto& entries = IssueOne().data.sections[s - 1];
    ASSERT_EQ(entries.size(), hand.size());
    for (std::size_t n = 0; n < hand.size(); ++n) {
      const SectionItem& h = hand[n];
      const IssueData::Entry& e = entries[n];
      SCOPED_TRACE(std::string(h.title));
      EXPECT_EQ(e.title, h.title);
      EXPECT_EQ(e.row, h.row);
      EXPECT_EQ(e.column, h.column);
      EXPECT_EQ(e.spaces_before, h.spaces_before);
      EXPECT_EQ(e.spaces_after, h.spaces_after);
      EXPECT_EQ(e.highlight_after, h.highlight_after);
      EXPECT_EQ(e.action, h.action);
      EXPECT_EQ(e.first_line, h.first_line);
      EXPECT_EQ(e.last_line, h.last_line);
      const std::pair<int, int> at{s, static_cast<int>(n) + 1};
      const int length = static_cast<int>(h.title.size());
      EXPECT_EQ(RuleTitleColumn(length) != h.column, placed_by_hand.count(at) == 1);
      const int highlight = h.spaces_before + length + h.highlight_after;
      EXPECT_EQ(highlight, wide_highlight.count(at) ? 60 : kHighlightCells);
    }
  }
}

TEST(IssueOne, CreditsAreTheHandMadeLines) {
  ASSERT_EQ(IssueOne().data.credits.size(), by_hand::kCreditLines.size());
  for (std::size_t n = 0; n < by_hand::kCreditLines.size(); ++n) {
    EXPECT_EQ(IssueOne().data.credits[n], by_hand::kCreditLines[n]) << "line " << n + 1;
  }
}

bool SameTables(const IssueData& a, const IssueData& b) {
  auto entries = [](const IssueData& d) {
    std::vector<std::tuple<int, int, std::string, int, int, int, int, int, int>> out;
    for (const auto& section : d.sections) {
      for (const auto& e : section) {
        out.emplace_back(e.row, e.column, e.title, e.spaces_before, e.spaces_after,
                         e.highlight_after, static_cast<int>(e.action), e.first_line, e.last_line);
      }
      out.emplace_back(0, 0, "", 0, 0, 0, 0, 0, 0);  // where a section ends
    }
    return out;
  };
  auto pictures = [](const IssueData& d) {
    std::vector<
        std::tuple<int, std::vector<uint8_t>, std::string, std::string, std::string, std::string>>
        out;
    for (const auto& p : d.pictures)
      out.emplace_back(p.rows, p.cells, p.title, p.author, p.group, p.date);
    return out;
  };
  return a.bars == b.bars && a.marquees == b.marquees && entries(a) == entries(b) &&
         a.credits == b.credits && pictures(a) == pictures(b);
}

// The program's built-in issue is the folder's, pictures and credits included, and the files
// the build put in the issue directory are the folder's too.
TEST(IssueOne, BuiltInTablesAndBuiltFilesAreTheFolders) {
  const IssueFolder& folder = IssueOne();
  EXPECT_TRUE(SameTables(DataOf(BuiltInIssue()), folder.data));
  const std::string built = VZ_ISSUE_DIR;
  EXPECT_EQ(testing::ReadFile(built + "/VORTZINE.DAT"), folder.articles);
  EXPECT_EQ(testing::ReadFile(built + "/MAGMUSIC.0"), folder.modules[0]);
  EXPECT_EQ(testing::ReadFile(built + "/MAGMUSIC.1"), folder.modules[1]);
  for (std::size_t p = 0; p < kIssuePictures; ++p) {
    EXPECT_EQ(BuiltInIssue().picture_credits[p].file_name, kPictureFiles[p]);
  }
}

// Held, the folder's issue shows the same tables and holds its three data files.
TEST(IssueOne, HeldIssueShowsItsTablesAndHoldsItsFiles) {
  const testing::HostFolder host;
  std::unique_ptr<HeldIssue> held =
      HoldIssue(ReadIssueFolder(std::string(VZ_SOURCE_DIR) + "/issue", host.files, host.modules));
  const Issue& issue = held->issue();
  EXPECT_EQ(issue.section_count, kBuiltInSections);
  EXPECT_EQ(issue.exit_item(), kItems);
  for (int n = 1; n <= kItems; ++n) {
    EXPECT_EQ(issue.bars[n], by_hand::kMenuTexts[n]);
    EXPECT_EQ(issue.marquees[n], by_hand::kMenuTexts[n + kItems]);
  }
  EXPECT_EQ(issue.sections[2].size(), 6u);
  EXPECT_EQ(issue.sections[2][3].action, ItemAction::kSlideshow);
  EXPECT_EQ(issue.credit_lines.size(), 13u);
  EXPECT_EQ(issue.Picture(PictureRole::kSlide1).rows, 50);
  EXPECT_EQ(issue.PictureNamed("reader"), &issue.Picture(PictureRole::kReader));
  EXPECT_EQ(issue.PictureNamed("slide4"), nullptr);
  ASSERT_NE(issue.files, nullptr);
  for (std::string_view name : {"VORTZINE.DAT", "MAGMUSIC.0", "MAGMUSIC.1"}) {
    ASSERT_NE(issue.files->Held(name), nullptr) << name;
    EXPECT_FALSE(issue.files->Held(name)->empty()) << name;
  }
  EXPECT_EQ(issue.files->Held("vortzine.dat"), nullptr);
}

}  // namespace
}  // namespace vz
