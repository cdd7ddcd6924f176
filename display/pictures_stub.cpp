// Placeholder pictures until the art lands: blank screens of the right sizes.
#include <array>

#include "display/screen_images.h"

namespace vz {

namespace {
// One picture exists per row count, so the five 25-row functions return the same object and the
// two 50-row ones another. An address therefore does not tell these pictures apart.
template <int Rows>
const ScreenImage& Blank() {
  // Static storage, filled on the first call, keeps the cell pointer in the image valid after
  // returning.
  static const std::array<uint8_t, 80 * Rows * 2> cells = [] {
    std::array<uint8_t, 80 * Rows * 2> c{};
    for (std::size_t i = 0; i < c.size(); i += 2) {
      c[i] = ' ';
      c[i + 1] = 7;
    }
    return c;
  }();
  static const ScreenImage image{80, Rows, 80 * Rows * 2, cells.data()};
  return image;
}
}  // namespace

const ScreenImage& IntroPicture() { return Blank<25>(); }
const ScreenImage& MenuBackdrop() { return Blank<25>(); }
const ScreenImage& InfoPicture() { return Blank<25>(); }
const ScreenImage& SlidePicture1() { return Blank<50>(); }
const ScreenImage& SlidePicture2() { return Blank<25>(); }
const ScreenImage& SlidePicture3() { return Blank<50>(); }
const ScreenImage& ReaderFrame() { return Blank<25>(); }

}  // namespace vz
