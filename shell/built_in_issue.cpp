/*
 * Assembles the compiled-in issue from the menu texts, sections, credits and screen images; the
 * first call builds it, and later calls return a reference to that same object.
 */
#include "display/screen_images.h"
#include "shell/menu_texts.h"

namespace vz {

namespace {
Issue MakeBuiltInIssue() {
  Issue issue;
  issue.section_count = kBuiltInSections;
  for (int n = 1; n <= issue.exit_item(); ++n) {
    issue.bars[static_cast<std::size_t>(n)] = MenuTexts[static_cast<std::size_t>(n)];
    // The marquee of item n sits kBuiltInSections + 1 entries after its bar in the same table.
    issue.marquees[static_cast<std::size_t>(n)] =
        MenuTexts[static_cast<std::size_t>(n + kBuiltInSections + 1)];
  }
  for (int s = 1; s <= kBuiltInSections; ++s)
    issue.sections[static_cast<std::size_t>(s)] = SectionItems(s);
  issue.credit_lines = CreditLines;
  for (std::size_t p = 0; p < kIssuePictures; ++p) {
    const ScreenImage* image = PictureByName(kPictureNames[p]);
    issue.pictures[p] = image;
    issue.picture_credits[p] = CreditsOf(*image);
  }
  return issue;
}
}  // namespace

const Issue& BuiltInIssue() {
  static const Issue issue = MakeBuiltInIssue();
  return issue;
}

}  // namespace vz
