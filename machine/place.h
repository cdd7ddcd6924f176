// Where the reader is in the magazine, as the program tells its front ends: the web page gives
// each place an address and says it to screen readers; the other editions let it pass.
#pragma once

#include <cstdint>
#include <string_view>

namespace vz {

struct Place {
  enum class Kind : uint8_t { kMainMenu, kSection, kArticle, kSlideshow, kInfoPage };
  Kind kind = Kind::kMainMenu;
  int section = 0;  // 1-4; in the main menu, its lit item (1-5)
  int item = 0;     // the section's lit or opened item, from 1
  int slide = 0;    // the slideshow's picture, from 1
  // Section and item 0: the item opened before (the slideshow's later pictures, the article
  // after an information page).
  std::string_view title;  // the item's title, or the main menu item's marquee (code page 437)
  int16_t first_line = 0;  // an article's range in VORTZINE.DAT
  int16_t last_line = 0;

  static Place Of(Kind kind, int section, int item, std::string_view title = {}) {
    Place place;
    place.kind = kind;
    place.section = section;
    place.item = item;
    place.title = title;
    return place;
  }
};

}  // namespace vz
