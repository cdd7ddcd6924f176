/*
 * Finds a built-in picture by its short name and copies picture cells into text memory. Two
 * parallel tables, names and functions, make the lookup work.
 */
#include "display/screen_images.h"

#include <cstring>
#include <iterator>

#include "machine/machine.h"

namespace vz {

namespace {
constexpr const ScreenImage& (*kPictures[])() = {IntroPicture,  MenuBackdrop,  InfoPicture,
                                                 SlidePicture1, SlidePicture2, SlidePicture3,
                                                 ReaderFrame};
// Checks the count only; the order must be matched by hand.
static_assert(kPictureNames.size() == std::size(kPictures));
}  // namespace

std::span<const std::string_view> PictureNames() {
  return kPictureNames;
}

const ScreenImage* PictureByName(std::string_view name) {
  for (std::size_t i = 0; i < kPictureNames.size(); ++i)
    if (kPictureNames[i] == name) return &kPictures[i]();
  return nullptr;
}

void ShowImage(Machine& pc, const ScreenImage& image) {
  // Copies 4000 bytes for 80x25, so any rows below keep their old cells.
  std::memcpy(pc.TextScreen(), image.cells, image.length);
}

}  // namespace vz
