/*
 * Encodes an RGB image as PNG to a path, a string or an open stdio file. The three functions share
 * WritePngWith, which sets up the libpng image, checks the pixel count and makes the error text;
 * each passes a lambda with the libpng calls for its own destination.
 */
#include "formats/png.h"

#include <png.h>

#include <cstring>

namespace vz {

namespace {
// Writes through libpng's simplified API; `write` does the writing into a prepared png_image.
template <typename WriteFn>
bool WritePngWith(const RgbImage& image, const std::string& what, std::string* error,
                  WriteFn write) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  // libpng is given no buffer length, so a short pixel vector would be read past its end. The cast
  // makes the product std::size_t, where int could overflow.
  const bool sized =
      image.pixels.size() == static_cast<std::size_t>(image.width) * image.height * 3;
  if (sized && write(&png, image.pixels.data(), image.width * 3)) return true;
  if (error) {
    *error = "cannot write " + what;
    // Empty when the size check failed, as the memset cleared it and libpng was not called.
    if (png.message[0] != '\0') *error += std::string(": ") + png.message;
  }
  png_image_free(&png);
  return false;
}
}  // namespace

bool WritePng(const std::string& path, const RgbImage& image, std::string* error) {
  return WritePngWith(image, path, error, [&path](png_image* png, const void* pixels, int stride) {
    return png_image_write_to_file(png, path.c_str(), 0, pixels, stride, nullptr) != 0;
  });
}

bool PngBytes(const RgbImage& image, std::string& out, std::string* error) {
  return WritePngWith(
      image, "the PNG", error, [&out](png_image* png, const void* pixels, int stride) {
        // Asked once for the size, then written into a buffer of that size.
        png_alloc_size_t size = 0;
        if (!png_image_write_to_memory(png, nullptr, &size, 0, pixels, stride, nullptr))
          return false;
        out.resize(size);
        if (!png_image_write_to_memory(png, out.data(), &size, 0, pixels, stride, nullptr))
          return false;
        // The second call sets size to the bytes it wrote, so the string ends where the PNG does.
        out.resize(size);
        return true;
      });
}

bool WritePngTo(std::FILE* file, const RgbImage& image, std::string* error) {
  return WritePngWith(image, "the PNG", error,
                      [file](png_image* png, const void* pixels, int stride) {
                        return png_image_write_to_stdio(png, file, 0, pixels, stride, nullptr) != 0;
                      });
}

}  // namespace vz
