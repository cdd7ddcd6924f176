/*
 * Scales the screen in two passes, so that an update costs little more than the lines that
 * changed. Resize works out the picture's place and, for each output row and column, which source
 * it shows. Scale then widens the changed source lines into wide_ and builds the output rows from
 * one or two of those lines. Because wide_ is kept between calls, `changed` has to name every line
 * that differs from the image of the previous call. Before the first Resize the target is empty
 * and Scale writes nothing.
 */
#include "host/window/screen_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vz {

namespace {
constexpr int kShownWidth = 720;
constexpr int kShownHeight = 540;

// a and b blended by w/256, each byte on its own: even and odd bytes in two lanes.
inline uint32_t Blend(uint32_t a, uint32_t b, uint32_t w) {
  // The weights add up to 256, so a lane reaches at most 255 * 256 = 65280 and cannot carry into
  // its neighbour. With w = 64, bytes 0 and 200 give 200 * 64 / 256 = 50.
  const uint32_t v = 256 - w;
  const uint32_t even = (((a & 0x00FF00FF) * v + (b & 0x00FF00FF) * w) >> 8) & 0x00FF00FF;
  const uint32_t odd =
      ((((a >> 8) & 0x00FF00FF) * v + ((b >> 8) & 0x00FF00FF) * w) >> 8) & 0x00FF00FF;
  return even | (odd << 8);
}
}  // namespace

ShownRect FitShownScreen(int output_w, int output_h) {
  const int scale = std::min(output_w / kShownWidth, output_h / kShownHeight);
  int w = kShownWidth * scale, h = kShownHeight * scale;
  // Smaller than one whole step: the picture takes what fits. For 720x400, w is min(720, 533) =
  // 533 and h is 533 * 3 / 4 = 399.
  if (scale < 1) {
    w = std::min(output_w, output_h * 4 / 3);
    h = w * 3 / 4;
  }
  return ShownRect{(output_w - w) / 2, (output_h - h) / 2, w, h};
}

void ScreenScaler::Resize(int output_w, int output_h, PixelLayout layout) {
  target_ = FitShownScreen(output_w, output_h);
  layout_ = layout;
  // The buffer is resized and zeroed below, so none of its lines can be reused.
  wide_valid_ = false;
  const int h = std::max(target_.h, 0);
  const int w = std::max(target_.w, 0);
  // As a GPU does it: up by whole steps with sharp edges to at least the height, then a linear
  // filter down to it.
  const int step = std::max(1, (h + kScreenHeight - 1) / kScreenHeight);
  const int tall = step * kScreenHeight;
  rows_.assign(static_cast<std::size_t>(h), RowSource{});
  for (int y = 0; y < h; ++y) {
    const double v = (y + 0.5) * tall / h - 0.5;
    const double floor_v = std::floor(v);
    const int i0 = std::clamp(static_cast<int>(floor_v), 0, tall - 1);
    const int i1 = std::min(i0 + 1, tall - 1);
    const auto weight = v < 0 ? 0 : static_cast<uint32_t>(std::lround((v - floor_v) * 256.0));
    RowSource& row = rows_[static_cast<std::size_t>(y)];
    row.a = i0 / step;
    row.b = i1 / step;
    row.weight = row.a == row.b ? 0 : weight;
    // The fraction rounded up to a full step: the row is line b alone, and weight 0 lets Scale
    // copy it.
    if (row.weight == 256) {
      row.a = row.b;
      row.weight = 0;
    }
  }
  columns_.resize(static_cast<std::size_t>(w));
  for (int x = 0; x < w; ++x) columns_[static_cast<std::size_t>(x)] = x * kScreenWidth / w;
  wide_.assign(static_cast<std::size_t>(w) * kScreenHeight, 0);
}

const std::vector<RowSpan>& ScreenScaler::Scale(const RgbImage& image,
                                                const std::bitset<kScreenHeight>& changed,
                                                bool whole, bool invert, uint8_t* pixels,
                                                int pitch) {
  // Callers get a reference to this vector, so a result lasts only until the next call.
  spans_.clear();
  const int w = target_.w;
  if (w <= 0 || target_.h <= 0 || image.pixels.empty()) return spans_;
  // Inversion is stored in wide_ itself, so switching it makes every line there stale.
  if (!wide_valid_ || invert != wide_inverted_) whole = true;
  const uint32_t flip = invert ? (0xFFu << layout_.red_shift) | (0xFFu << layout_.green_shift) |
                                     (0xFFu << layout_.blue_shift)
                               : 0;
  for (int line = 0; line < kScreenHeight; ++line) {
    if (!whole && !changed.test(static_cast<std::size_t>(line))) continue;
    const uint8_t* in = image.pixels.data() + static_cast<std::size_t>(line) * kScreenWidth * 3;
    uint32_t* out = wide_.data() + static_cast<std::size_t>(line) * static_cast<std::size_t>(w);
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = in + columns_[static_cast<std::size_t>(x)] * 3;
      out[x] = ((uint32_t{p[0]} << layout_.red_shift) | (uint32_t{p[1]} << layout_.green_shift) |
                (uint32_t{p[2]} << layout_.blue_shift)) ^
               flip;
    }
  }
  wide_valid_ = true;
  wide_inverted_ = invert;
  for (int y = 0; y < target_.h; ++y) {
    const RowSource& source = rows_[static_cast<std::size_t>(y)];
    if (!whole && !changed.test(static_cast<std::size_t>(source.a)) &&
        !changed.test(static_cast<std::size_t>(source.b))) {
      continue;
    }
    // The pitch counts bytes and target_.x counts pixels, hence one is added before the cast and
    // the other after.
    auto* out =
        reinterpret_cast<uint32_t*>(pixels + static_cast<std::ptrdiff_t>(target_.y + y) * pitch) +
        target_.x;
    const uint32_t* a = wide_.data() + static_cast<std::size_t>(source.a) * w;
    if (source.weight == 0) {
      std::memcpy(out, a, static_cast<std::size_t>(w) * sizeof(uint32_t));
    } else {
      const uint32_t* b = wide_.data() + static_cast<std::size_t>(source.b) * w;
      for (int x = 0; x < w; ++x) out[x] = Blend(a[x], b[x], source.weight);
    }
    const int row = target_.y + y;
    // Neighbouring rows join into one span: rows 10, 11 and 14 become {10, 2} and {14, 1}.
    if (!spans_.empty() && spans_.back().first + spans_.back().count == row) {
      ++spans_.back().count;
    } else {
      spans_.push_back(RowSpan{row, 1});
    }
  }
  return spans_;
}

}  // namespace vz
