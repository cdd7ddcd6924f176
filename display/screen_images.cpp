#include "display/screen_images.h"

#include <cstring>

#include "platform/machine.h"

namespace vz {

const ScreenImage* PictureByName(std::string_view name) {
  struct Named {
    std::string_view name;
    const ScreenImage& (*picture)();
  };
  static constexpr Named kPictures[] = {
      {"intro", IntroPicture},   {"backdrop", MenuBackdrop}, {"info", InfoPicture},
      {"slide1", SlidePicture1}, {"slide2", SlidePicture2},  {"slide3", SlidePicture3},
      {"reader", ReaderFrame},
  };
  for (const Named& n : kPictures)
    if (n.name == name) return &n.picture();
  return nullptr;
}

void ShowImage(Machine& pc, const ScreenImage& image) {
  std::memcpy(pc.TextScreen(), image.cells, image.length);
}

}  // namespace vz
