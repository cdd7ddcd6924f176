// The VGA rasteriser: a text frame as the monitor showed it, 720x400 pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/frame.h"

namespace vz {

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // RGB, 3 bytes a pixel, row by row
};

// 9x16 cells (9x8 with 50 rows), the ninth column copying the eighth for C0-DF, the palette
// applied per scan line from the frame's log of DAC writes, blink and cursor by the frame's phase.
RgbImage RasteriseFrame(const Frame& frame);

bool WritePng(const std::string& path, const RgbImage& image, std::string* error);

}  // namespace vz
