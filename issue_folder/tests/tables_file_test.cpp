// VORTZINE.TAB: issue 1's tables there and back, issues of every number of sections, the files
// today's format replaced, and files that are not, or no longer, tables.
#include "issue_folder/tables_file.h"

#include <gtest/gtest.h>

#include <functional>

#include "shell/menu_texts.h"

namespace vz {
namespace {

// Writes issue tables to bytes with TablesFileBytes, reads them with ReadTablesFile, and checks
// either that the same tables come back or that the reader refuses with an exact message. Every
// test starts from the built-in issue, so the expected values come from one known good set.
// WithSections reshapes that set to other section counts, both for counts that must work and for 0
// and 6, which must be refused. Bad input is made by changing the tables before writing or the
// bytes after it.
TEST(TablesFile, HoldsAnIssuesTablesThereAndBack) {
  const IssueData data = DataOf(BuiltInIssue());
  const std::string bytes = TablesFileBytes(data);
  std::string error;
  const std::optional<IssueData> back = ReadTablesFile(bytes, &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(TablesFileBytes(*back), bytes);
  EXPECT_EQ(back->bars, data.bars);
  EXPECT_EQ(back->sections[1][4].first_line, 96);
  EXPECT_EQ(back->pictures[3].cells, data.pictures[3].cells);
  EXPECT_EQ(back->pictures[6].title, "Vortzine #1 reader frame");
}

// Issue 1's tables with `sections` sections: its own cut short, or with its first section again
// after them, and a bar and a marquee for each item.
IssueData WithSections(std::size_t sections) {
  // Starts from four sections. For 3 the loop does nothing and the resizes leave 3 sections, 4
  // bars and 4 marquees; for 5 the first section is added again and the sixth bar and marquee are
  // copies of the first.
  IssueData data = DataOf(BuiltInIssue());
  while (data.sections.size() < sections) data.sections.push_back(data.sections[0]);
  data.sections.resize(sections);
  // One more than the sections, because Exit is an item too. Texts are cut or repeated without
  // being redrawn, so they match the tables in number, not in what they show.
  data.bars.resize(sections + 1, data.bars[0]);
  data.marquees.resize(sections + 1, data.marquees[0]);
  return data;
}

TEST(TablesFile, HoldsEveryNumberOfSectionsThereAndBack) {
  for (std::size_t sections = 1; sections <= kMaxSections; ++sections) {
    SCOPED_TRACE(sections);
    const IssueData data = WithSections(sections);
    const std::string bytes = TablesFileBytes(data);
    // The section count is a single byte right after the version byte at offset 16.
    EXPECT_EQ(bytes[17], static_cast<char>(sections));
    std::string error;
    const std::optional<IssueData> back = ReadTablesFile(bytes, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, data);
    const HeldIssue held(*back, DataFiles{});
    EXPECT_EQ(held.issue().section_count, static_cast<int>(sections));
    // The held issue counts bars from 1 and the tables from 0: with three sections, Exit's bar is
    // bars[4] here and bars[3] in the data.
    EXPECT_EQ(held.issue().bars[sections + 1], data.bars.back());
  }
}

// The program before wrote version 1, four sections and no count: such a file still runs.
TEST(TablesFile, ReadsTheFourSectionFilesOfTheVersionBefore) {
  const IssueData data = DataOf(BuiltInIssue());
  const std::string today = TablesFileBytes(data);
  // Pins the layout the next line cuts at: if version and count were not at 16 and 17, the file
  // built below would be no version 1 file.
  ASSERT_EQ(today.substr(16, 2), std::string("\x02\x04", 2));
  // Keeps the first 16 bytes, puts 1 in place of the version 2, and goes on from offset 18, which
  // drops the count.
  const std::string before = today.substr(0, 16) + '\x01' + today.substr(18);
  std::string error;
  const std::optional<IssueData> back = ReadTablesFile(before, &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(*back, data);
}

// Each a file that was a good one, damaged one way; each must be refused with its reason.
TEST(TablesFile, RefusesWhatIsNotATablesFile) {
  const IssueData data = DataOf(BuiltInIssue());
  const std::string good = TablesFileBytes(data);
  struct Case {
    const char* name;
    std::function<std::string()> make;
    const char* error;
  };
  // Changes a copy, so no case sees another's damage. The writer has to put bad tables into bytes
  // as they are, since the refusal is expected from the reader.
  auto with = [&](std::function<void(IssueData&)> change) {
    IssueData changed = data;
    change(changed);
    return TablesFileBytes(changed);
  };
  // Indexes count from 0 and messages from 1, so sections[3][2] is reported as section 4, title 3.
  // Some cases break a rule between values: last_line 10 lies before that title's first line, 21,
  // and slide2 gets a picture that is whole but has the size of another place. In picture cells,
  // even bytes are characters and odd ones attributes, so byte 0 takes the control code and the
  // high bit of byte 101 is the blink.
  const Case cases[] = {
      {"empty", [] { return std::string(); }, "not a tables file"},
      {"another file", [] { return std::string("MZ\x90\x00", 4); }, "not a tables file"},
      {"next version",
       [&] {
         std::string b = good;
         b[16] = 3;
         return b;
       },
       "a tables file of another version"},
      {"cut short", [&] { return good.substr(0, good.size() - 100); },
       "the tables file is cut short"},
      {"cut in a count", [&] { return good.substr(0, 17); }, "the tables file is cut short"},
      {"trailing bytes", [&] { return good + "x"; }, "the tables file goes on past its tables"},
      {"title out of its box",
       [&] { return with([](IssueData& d) { d.sections[0][0].column = 5; }); },
       "the tables file is damaged: section 1, title 1 is out of its box"},
      {"row out of place", [&] { return with([](IssueData& d) { d.sections[3][2].row = 9; }); },
       "the tables file is damaged: section 4, title 3 is out of its box"},
      {"no article", [&] { return with([](IssueData& d) { d.sections[1][0].last_line = 10; }); },
       "the tables file is damaged: section 2, title 1 opens nothing it can"},
      {"unknown action",
       [&] { return with([](IssueData& d) { d.sections[1][0].action = ItemAction{7}; }); },
       "the tables file is damaged: section 2, title 1 opens nothing it can"},
      {"no section", [&] { return TablesFileBytes(WithSections(0)); },
       "the tables file is damaged: it holds 0 sections; an issue has 1 to 5"},
      {"six sections", [&] { return TablesFileBytes(WithSections(6)); },
       "the tables file is damaged: it holds 6 sections; an issue has 1 to 5"},
      {"empty section", [&] { return with([](IssueData& d) { d.sections[2].clear(); }); },
       "the tables file is damaged: section 3 holds no title or more than 12"},
      {"empty marquee", [&] { return with([](IssueData& d) { d.marquees[4].clear(); }); },
       "the tables file is damaged: the marquee of item 5 is empty or longer than 255"},
      {"long bar", [&] { return with([](IssueData& d) { d.bars[0] += std::string(200, ' '); }); },
       "the tables file is damaged: the bar of item 1 is empty or longer than 255"},
      {"too many credits", [&] { return with([](IssueData& d) { d.credits.resize(25, "x"); }); },
       "the tables file is damaged: the credits have more than 24 lines"},
      {"short picture",
       [&] { return with([](IssueData& d) { d.pictures[1].cells.resize(3998); }); },
       "the tables file is damaged: the picture backdrop is not of its size"},
      {"tall picture in a short place",
       [&] { return with([](IssueData& d) { d.pictures[4] = d.pictures[3]; }); },
       "the tables file is damaged: the picture slide2 is not of its size"},
      {"control code", [&] { return with([](IssueData& d) { d.pictures[0].cells[0] = 7; }); },
       "the tables file is damaged: the picture intro holds a control code or blinks"},
      {"blink", [&] { return with([](IssueData& d) { d.pictures[2].cells[101] |= 0x80; }); },
       "the tables file is damaged: the picture info holds a control code or blinks"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh for each case, so a message left by the one before cannot pass for this one's.
    std::string error;
    EXPECT_FALSE(ReadTablesFile(c.make(), &error));
    // Compares the whole text, so rewording a message in the reader means changing it here too.
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace vz
