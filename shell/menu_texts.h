// The issue's own texts: the menu bars, the marquee lines, the section tables and the credits.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "machine/text.h"

namespace vz {

// Entries 1-5: the bar with item n highlighted, as ANSI byte streams; entries 6-10: the marquee
// text of item n - 5. Entry 0 is unused, so the numbers read as the menu code uses them.
extern const std::array<std::string_view, 11> MenuTexts;

enum class ItemAction { kReadArticle, kSlideshow, kInfoPage };

struct SectionItem {
  uint8_t row = 0;
  uint8_t column = 0;  // where the title's words start, centred in the box
  std::string_view title;
  uint8_t spaces_before = 0;    // leading spaces of both the plain and the highlighted form
  uint8_t spaces_after = 0;     // trailing spaces of the full-width form (61 characters)
  uint8_t highlight_after = 0;  // trailing spaces of the highlighted form
  ItemAction action = ItemAction::kReadArticle;
  int16_t first_line = 0;  // the article's range in VORTZINE.DAT
  int16_t last_line = 0;
};

// The four sections of main-menu items 1 to 4 (index 0 unused).
std::span<const SectionItem> SectionItems(int section);

// The full-width form, always drawn from column 12.
Text FullWidthForm(const SectionItem& item);
// The highlighted form: bright cyan on cyan, through the writer.
Text HighlightedForm(const SectionItem& item);

// The 13 lines of the credits page, with pipe colour codes.
extern const std::array<std::string_view, 13> CreditLines;

}  // namespace vz
