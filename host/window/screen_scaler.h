// The screen scaled into a window's own pixels in software, for displays without a GPU (a
// virtual machine's desktop, a remote X session): whole steps across, the stretch from 400 to
// the 4:3 height blown up sharp and smoothed only in its last, fractional part, and only the
// rows that show lines which changed.
#pragma once

#include <bitset>
#include <cstdint>
#include <vector>

#include "machine/raster.h"

namespace vz {

struct ShownRect {
  int x = 0, y = 0, w = 0, h = 0;
};

// The largest 4:3 picture of the screen that fits an output, in whole multiples of 720x540
// where the output allows, centred (the rest is black).
ShownRect FitShownScreen(int output_w, int output_h);

// Where each 8-bit channel sits in a 32-bit pixel of the output.
struct PixelLayout {
  int red_shift = 16;
  int green_shift = 8;
  int blue_shift = 0;
  bool operator==(const PixelLayout&) const = default;
};

// Output rows first to first + count - 1 (within the output, not the picture) were written.
struct RowSpan {
  int first = 0;
  int count = 0;
};

class ScreenScaler {
 public:
  // Sets the output's size and pixel layout; the next Scale writes every row.
  void Resize(int output_w, int output_h, PixelLayout layout);
  const ShownRect& target() const { return target_; }

  // Writes into `pixels` (the output, `pitch` bytes a row) the picture's rows that show a
  // changed line of `image`, or all of them when `whole`; `invert` shows every colour inverted.
  // Returns the spans of output rows written.
  const std::vector<RowSpan>& Scale(const RgbImage& image,
                                    const std::bitset<kScreenHeight>& changed, bool whole,
                                    bool invert, uint8_t* pixels, int pitch);

 private:
  // Output row y shows source line `a`, blended with line `b` by weight/256.
  struct RowSource {
    int a = 0, b = 0;
    uint32_t weight = 0;
  };

  ShownRect target_;
  PixelLayout layout_;
  std::vector<RowSource> rows_;  // one per output row of the picture
  std::vector<int> columns_;     // the source column of each output column
  // Each source line converted to output pixels across the picture's width.
  std::vector<uint32_t> wide_;
  bool wide_valid_ = false;
  bool wide_inverted_ = false;
  std::vector<RowSpan> spans_;
};

}  // namespace vz
