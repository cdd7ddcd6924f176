#include "display/screen_images.h"

#include <cstring>
#include <iterator>

#include "machine/machine.h"

namespace vz {

namespace {
constexpr std::string_view kNames[] = {"intro",  "backdrop", "info",  "slide1",
                                       "slide2", "slide3",   "reader"};
constexpr const ScreenImage& (*kPictures[])() = {IntroPicture,  MenuBackdrop,  InfoPicture,
                                                 SlidePicture1, SlidePicture2, SlidePicture3,
                                                 ReaderFrame};
static_assert(std::size(kNames) == std::size(kPictures));
}  // namespace

std::span<const std::string_view> PictureNames() {
  return kNames;
}

const ScreenImage* PictureByName(std::string_view name) {
  for (std::size_t i = 0; i < std::size(kNames); ++i)
    if (kNames[i] == name) return &kPictures[i]();
  return nullptr;
}

void ShowImage(Machine& pc, const ScreenImage& image) {
  std::memcpy(pc.TextScreen(), image.cells, image.length);
}

}  // namespace vz
