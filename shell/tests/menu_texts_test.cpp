#include "shell/menu_texts.h"

#include <gtest/gtest.h>

namespace vz {
namespace {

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

// The texts are code page 437 bytes, not UTF-8: a box-drawing character is one byte.
TEST(MenuTexts, TitlesAreCodePage437) {
  EXPECT_EQ(SectionItems(3)[0].title.substr(27, 1), "\xB4");  // D/┤Rk
}

}  // namespace
}  // namespace vz
