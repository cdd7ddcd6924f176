// Issue 1's own texts, built in: the menu bars, the marquee lines, the section tables and the
// credits. The build makes them from issue/issue.toml (tools/make_issue), as it makes the
// pictures of display/screen_images.h.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "issue_folder/issue_tables.h"
#include "machine/text.h"

namespace vz {

// Issue 1 has four sections; the bar shows them and Exit.
inline constexpr int kBuiltInSections = 4;

// Entries 1-5: the bar with item n highlighted, as ANSI byte streams; entries 6-10: the marquee
// text of item n - 5. Entry 0 is unused, so the numbers read as the menu code uses them.
extern const std::array<std::string_view, 2 * (kBuiltInSections + 1) + 1> MenuTexts;

// The four sections of main-menu items 1 to 4 (index 0 unused).
std::span<const SectionItem> SectionItems(int section);

// The 13 lines of the credits page, with pipe colour codes.
extern const std::array<std::string_view, 13> CreditLines;

// Issue 1 as the program was built with it: the tables above and the built-in pictures; its
// data files come from the current directory.
const Issue& BuiltInIssue();

}  // namespace vz
