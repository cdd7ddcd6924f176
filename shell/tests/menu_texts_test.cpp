#include "shell/menu_texts.h"

#include <gtest/gtest.h>

namespace vz {
namespace {

// Characters a writer would draw: pipe codes and the bar itself take no cell.
int VisibleCells(std::string_view text) {
  int cells = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '|' && i + 1 < text.size()) {
      ++i;
      continue;
    }
    ++cells;
  }
  return cells;
}

TEST(MenuTexts, MarqueeLengthsCountTheirTrailingSpaces) {
  const std::size_t lengths[] = {19, 90, 81, 83, 20};
  for (int item = 1; item <= 5; ++item) {
    EXPECT_EQ(MenuTexts[item + 5].size(), lengths[item - 1]) << "item " << item;
  }
  EXPECT_EQ(MenuTexts[10].back(), '!');
}

TEST(MenuTexts, SectionFormsLineUpWithTheirTitles) {
  const std::size_t counts[] = {4, 6, 5, 3};
  for (int section = 1; section <= 4; ++section) {
    const auto items = SectionItems(section);
    ASSERT_EQ(items.size(), counts[section - 1]);
    for (std::size_t n = 0; n < items.size(); ++n) {
      const SectionItem& item = items[n];
      SCOPED_TRACE(std::string(item.title));
      EXPECT_EQ(item.row, 10 + n);
      EXPECT_EQ(item.spaces_before, item.column - 12);
      EXPECT_EQ(FullWidthForm(item).size(), 61u);
      // The highlight covers 59 or 60 cells; only one ends exactly at its title's last character.
      const int shorter = item.spaces_after - item.highlight_after;
      EXPECT_TRUE(shorter == 1 || shorter == 2);
      EXPECT_EQ(item.highlight_after == 0, section == 3 && n == 3);
      EXPECT_EQ(HighlightedForm(item),
                "\x1b[0;1;36;46m" + FullWidthForm(item).substr(0, 61 - shorter));
    }
  }
  EXPECT_TRUE(SectionItems(0).empty());
  EXPECT_TRUE(SectionItems(5).empty());
}

TEST(MenuTexts, SharedAndSpecialRanges) {
  EXPECT_EQ(SectionItems(1)[1].first_line, 865);
  EXPECT_EQ(SectionItems(1)[2].first_line, 865);
  EXPECT_EQ(SectionItems(1)[2].last_line, 871);
  EXPECT_EQ(SectionItems(2)[3].action, ItemAction::kSlideshow);
  EXPECT_EQ(SectionItems(2)[4].action, ItemAction::kInfoPage);
  EXPECT_EQ(SectionItems(3)[0].title.substr(27, 1), "\xB4");  // D/┤Rk
}

TEST(MenuTexts, CreditsRuleIsSeventyNineCells) {
  EXPECT_EQ(VisibleCells(CreditLines[1]), 79);
  EXPECT_TRUE(CreditLines[2].empty());
  EXPECT_TRUE(CreditLines[10].empty());
  EXPECT_EQ(CreditLines[9], "              Roundwell Logo (IronWaltz)");
}

}  // namespace
}  // namespace vz
