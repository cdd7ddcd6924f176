// One issue of the magazine as the shell shows it: the main menu's bars and marquees, the
// sections' titles and what each opens, the credits, the seven pictures, and where its data
// files come from. Issue 1 is built in; another comes from an issue folder or a tables file.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "display/screen_images.h"
#include "machine/text.h"
#include "services/dos_files.h"

namespace vz {

// An issue has 1 to 5 sections; the menu bar shows them and then Exit, as far as they fit.
inline constexpr int kMaxSections = 5;
inline constexpr int kMaxMenuItems = kMaxSections + 1;
inline constexpr int kIssuePictures = 7;

enum class ItemAction : uint8_t { kReadArticle, kSlideshow, kInfoPage };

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

// The full-width form, always drawn from column 12.
Text FullWidthForm(const SectionItem& item);
// The highlighted form: bright cyan on cyan, through the writer.
Text HighlightedForm(const SectionItem& item);

// The seven pictures, in the order of kPictureNames.
enum class PictureRole : uint8_t { kIntro, kBackdrop, kInfo, kSlide1, kSlide2, kSlide3, kReader };

// An issue as views into tables kept elsewhere: issue 1's built-in ones, or a HeldIssue's.
struct Issue {
  // Item n of the bar (from 1): sections 1 to section_count, then Exit. Index 0 is unused, so
  // the numbers read as the menu code uses them.
  int section_count = 0;
  std::array<std::string_view, kMaxMenuItems + 1> bars{};      // the bar with item n lit
  std::array<std::string_view, kMaxMenuItems + 1> marquees{};  // the marquee of item n
  std::array<std::span<const SectionItem>, kMaxSections + 1> sections{};
  std::span<const std::string_view> credit_lines;
  std::array<const ScreenImage*, kIssuePictures> pictures{};
  std::array<PictureCredits, kIssuePictures> picture_credits{};
  const DataFiles* files = nullptr;  // VORTZINE.DAT and the modules; null: the current directory

  const ScreenImage& Picture(PictureRole role) const {
    return *pictures[static_cast<std::size_t>(role)];
  }
  int exit_item() const { return section_count + 1; }
  // By its short name (intro, backdrop, ...), or null.
  const ScreenImage* PictureNamed(std::string_view name) const;
};

// An issue's tables as plain data: what an issue folder comes to and a tables file holds.
struct IssueData {
  struct Entry {
    uint8_t row = 0;
    uint8_t column = 0;
    std::string title;
    uint8_t spaces_before = 0;
    uint8_t spaces_after = 0;
    uint8_t highlight_after = 0;
    ItemAction action = ItemAction::kReadArticle;
    int16_t first_line = 0;
    int16_t last_line = 0;
    bool operator==(const Entry&) const = default;
  };
  struct Picture {
    uint16_t rows = 25;
    std::vector<uint8_t> cells;  // character, attribute; 160 bytes a row
    std::string title;           // the SAUCE fields
    std::string author;
    std::string group;
    std::string date;
    bool operator==(const Picture&) const = default;
  };
  // One of each for every item of the bar, the sections' and then Exit's.
  std::vector<std::string> bars;             // ANSI byte streams, item n lit
  std::vector<std::string> marquees;         // the scrolling description of item n
  std::vector<std::vector<Entry>> sections;  // 1 to kMaxSections
  std::vector<std::string> credits;          // lines with pipe codes
  std::array<Picture, kIssuePictures> pictures;
  bool operator==(const IssueData&) const = default;
};

// The tables of any issue, copied out (to write them to a file or as C++).
IssueData DataOf(const Issue& issue);

// IssueData kept, with the Issue that shows it. Made once, then neither copied nor moved: the
// Issue points into it.
class HeldIssue {
 public:
  HeldIssue(IssueData data, DataFiles files);
  HeldIssue(const HeldIssue&) = delete;
  HeldIssue& operator=(const HeldIssue&) = delete;

  const Issue& issue() const { return issue_; }
  const IssueData& data() const { return data_; }

 private:
  IssueData data_;
  DataFiles files_;
  std::array<std::vector<SectionItem>, kMaxSections + 1> items_;
  std::vector<std::string_view> credit_lines_;
  std::array<ScreenImage, kIssuePictures> images_{};
  Issue issue_;
};

}  // namespace vz
