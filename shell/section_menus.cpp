// The section menus: titles shimmered in, a light bar walked with Up and Down, Enter and Escape.
#include "display/effects.h"
#include "display/palette.h"
#include "machine/place.h"
#include "output/pipe_writer.h"
#include "shell/program.h"

namespace vz {

namespace {
constexpr int kShimmerPause = 65;

// The section's lit item, or the page it opens.
Place PlaceOf(int section, int current, const SectionItem& item, bool opened) {
  // This is enough for the lit item. An opened one keeps the same section, item number and title,
  // and only its kind and the fields that kind needs are changed.
  Place place = Place::Of(Place::Kind::kSection, section, current, item.title);
  if (!opened) return place;
  if (item.action == ItemAction::kSlideshow) {
    place.kind = Place::Kind::kSlideshow;
    place.slide = 1;
  } else if (item.action == ItemAction::kInfoPage) {
    place.kind = Place::Kind::kInfoPage;
  } else {
    place.kind = Place::Kind::kArticle;
    place.first_line = item.first_line;
    place.last_line = item.last_line;
  }
  return place;
}
constexpr int kFormColumn = 12;  // the full-width and highlighted forms start here
}  // namespace

void Program::SectionMenu(int section) {
  // The section must have at least one item, since items[0] is read below before any key is.
  const std::span<const SectionItem> items = issue_.sections[static_cast<std::size_t>(section)];
  const int count = static_cast<int>(items.size());
  for (const SectionItem& item : items) {
    effects_.Shimmer(item.column, item.row, item.title, kShimmerPause);
  }
  int current = 1;
  section_done_ = false;
  // Items are numbered from 1, so 0 as the old item means there is no bar to take away yet.
  MoveHighlight(items, 1, 0);
  pc_.TellPlace(PlaceOf(section, current, items[0], false));
  while (!section_done_) {
    bool down = false;
    bool up = false;
    while (!pc_.KeyWaiting()) player_.PlayerPoll();
    // An extended key comes as 0 and then its scan code: the 0 matches no branch, and the next
    // turn of the loop reads the code.
    const uint8_t key = pc_.GetKey();
    if (key == scan::kDown) {
      if (current < count) {
        ++current;
        down = true;
      }
    } else if (key == scan::kUp) {
      if (current > 1) {
        --current;
        up = true;
      }
    } else if (key == ascii::kEnter) {
      // Saved with the bar on the item, so that restoring the slot brings the menu back as it was
      // without drawing it again.
      pc_.SaveScreenSlot(kSectionSlot);
      pc_.HideCursor();
      pc_.TellPlace(PlaceOf(section, current, items[current - 1], true));
      RunItem(items[current - 1]);
      pc_.RestoreScreenSlot(kSectionSlot);
      // From black, whatever the page left: the reader leaves it dark, the slideshow bright.
      palette_.FadeIn(2);
    } else if (key == ascii::kEscape) {
      LeaveSection();
    }
    // `current` has already moved: Down from item 1 gives MoveHighlight(items, 2, 1), which
    // plainly redraws 1 and lights 2. At either end of the list neither flag is set and nothing is
    // redrawn.
    if (down) MoveHighlight(items, current, current - 1);
    if (up) MoveHighlight(items, current, current + 1);
    // Enter is included because the opened page was told as the place; back in the menu, the lit
    // item has to be told again.
    if (down || up || key == ascii::kEnter) {
      pc_.TellPlace(PlaceOf(section, current, items[current - 1], false));
    }
  }
}

void Program::RunItem(const SectionItem& item) {
  switch (item.action) {
    case ItemAction::kReadArticle:
      reader_.ReadArticle(item.first_line, item.last_line);
      break;
    case ItemAction::kSlideshow:
      Slideshow();
      break;
    case ItemAction::kInfoPage:
      InfoPage(item);
      break;
  }
}

// Both numbers count from 1, and one outside the list is skipped. The old item is redrawn before
// the new one is lit, both from the same column.
void Program::MoveHighlight(std::span<const SectionItem> items, int new_item, int old_item) {
  const int count = static_cast<int>(items.size());
  if (old_item >= 1 && old_item <= count) {
    const SectionItem& old = items[old_item - 1];
    effects_.Shimmer(kFormColumn, old.row, FullWidthForm(old), kShimmerPause);
  }
  if (new_item >= 1 && new_item <= count) {
    const SectionItem& item = items[new_item - 1];
    pc_.MoveCursor(kFormColumn, item.row);
    writer_.WritePipeLine(HighlightedForm(item));
  }
}

// The backdrop is put back while the screen is dark, so the swap is not seen. Setting
// section_done_ last lets SectionMenu finish its current turn and return.
void Program::LeaveSection() {
  palette_.FadeOut(0);
  pc_.RestoreScreenSlot(kBackdropSlot);
  palette_.FlashIn(kFlashGrey, 0);
  section_done_ = true;
}

}  // namespace vz
