#include "display/screen_images.h"

#include <cstring>

#include "platform/machine.h"

namespace vz {

void ShowImage(Machine& pc, const ScreenImage& image) {
  std::memcpy(pc.TextScreen(), image.cells, image.length);
}

}  // namespace vz
