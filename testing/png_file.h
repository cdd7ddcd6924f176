// PNG files read back for tests (libpng's simplified reader): pictures the program or an outside
// renderer wrote, compared with the rasteriser's.
#pragma once

#include <png.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "machine/raster.h"

namespace vz::testing {

// The picture as RGB; nothing when the file cannot be read as a PNG.
inline std::optional<RgbImage> ReadPng(const std::filesystem::path& path) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return std::nullopt;
  png.format = PNG_FORMAT_RGB;
  RgbImage image{static_cast<int>(png.width), static_cast<int>(png.height),
                 std::vector<uint8_t>(PNG_IMAGE_SIZE(png))};
  if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) return std::nullopt;
  return image;
}

}  // namespace vz::testing
