// The VGA rasteriser: a text frame as the monitor showed it, 720x400 pixels.
#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <vector>

#include "machine/frame.h"

namespace vz {

inline constexpr int kScreenWidth = 720;
inline constexpr int kScreenHeight = 400;

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // RGB, 3 bytes a pixel, row by row
};

// 9x16 cells (9x8 with 50 rows), the ninth column copying the eighth for C0-DF, the palette
// applied per scan line from the frame's log of DAC writes, blink and cursor by the frame's phase.
RgbImage RasteriseFrame(const Frame& frame);
// The same into an image that is reused from frame to frame (sized on first use).
void RasteriseFrameInto(const Frame& frame, RgbImage& image);

// Rasterises frame after frame into one image, drawing again only the scan lines whose cells,
// palette, cursor or blink phase changed since the frame before (a window shows only those).
class IncrementalRaster {
 public:
  IncrementalRaster();
  ~IncrementalRaster();
  IncrementalRaster(const IncrementalRaster&) = delete;
  IncrementalRaster& operator=(const IncrementalRaster&) = delete;

  // Brings the image to `frame`; returns the scan lines that changed.
  const std::bitset<kScreenHeight>& Draw(const Frame& frame);
  // The next Draw draws every line.
  void Invalidate();
  const RgbImage& image() const { return image_; }

 private:
  struct Shown;  // what the image shows, line by line
  std::unique_ptr<Shown> shown_;
  RgbImage image_;
  std::bitset<kScreenHeight> changed_;
};

// Whether the blink phase shows anywhere: a visible cursor or a shown cell with the blink bit.
bool BlinkShows(const Frame& frame);
// Whether two frames make the same picture (most frames of a waiting menu do), so that an
// output can skip drawing the second.
bool LooksAlike(const Frame& a, const Frame& b);

// The cell scan lines the cursor covers for a BIOS cursor shape, as the VGA BIOS's cursor
// emulation shows it: shapes within lines 0-7 were meant for 8-line cells and are stretched to
// taller cells (the underline 6-7 becomes 13-14 of 16). Returns false when nothing is shown
// (start after end, or start below the cell).
bool CursorScanLines(uint8_t start, uint8_t end, int cell_height, int& first, int& last);

}  // namespace vz
