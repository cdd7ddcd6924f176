// Rasterised frames as PNG files, through libpng.
#pragma once

#include <cstdio>
#include <string>

#include "machine/raster.h"

namespace vz {

bool WritePng(const std::string& path, const RgbImage& image, std::string* error);
// The PNG file's bytes, into `out`; false (with `error` set) when libpng refuses the image.
bool PngBytes(const RgbImage& image, std::string& out, std::string* error);
// The same into a file already open for writing (left open).
bool WritePngTo(std::FILE* file, const RgbImage& image, std::string* error);

}  // namespace vz
