// raster_bench: what rasterising one 720x400 frame costs on one core. Prints figures; the target
// is well under a millisecond a frame, so that a 70 Hz window leaves the machine its time.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "machine/raster.h"
#include "reference_work.h"

namespace {

// A screen full of characters in every attribute, as the busiest pictures are.
vz::Frame BusyFrame(int rows, int font_height) {
  vz::Frame frame;
  frame.rows = rows;
  frame.font_height = font_height;
  frame.dac_at_start = vz::DefaultVgaDac();
  std::mt19937 random(1995);
  for (int i = 0; i < vz::kColumns * rows * 2; ++i) frame.cells[i] = static_cast<uint8_t>(random());
  frame.cursor_column = 40;
  frame.cursor_row = 12;
  return frame;
}

// The intro's raster bar: one palette write on each of 128 scan lines.
vz::Frame RasterBarFrame() {
  vz::Frame frame = BusyFrame(25, 16);
  for (int line = 0; line < 128; ++line) {
    const uint8_t level = static_cast<uint8_t>(line < 64 ? line : 127 - line);
    frame.dac_writes.push_back(
        vz::DacWrite{static_cast<uint16_t>(100 + line), 3, vz::Rgb6{3, level, level}});
  }
  return frame;
}

void Measure(const char* name, const vz::Frame& frame, double reference_us) {
  constexpr int kRuns = 2000;
  vz::RgbImage image;
  vz::RasteriseFrameInto(frame, image);  // sizes the image, warms the caches
  std::vector<double> us;
  us.reserve(kRuns);
  unsigned checksum = 0;
  for (int i = 0; i < kRuns; ++i) {
    const auto start = std::chrono::steady_clock::now();
    vz::RasteriseFrameInto(frame, image);
    const auto end = std::chrono::steady_clock::now();
    checksum += image.pixels[static_cast<std::size_t>(i) % image.pixels.size()];
    us.push_back(std::chrono::duration<double, std::micro>(end - start).count());
  }
  std::sort(us.begin(), us.end());
  std::printf("%-28s median %7.1f us   best %7.1f us   99th %7.1f us   (%u)\n", name,
              us[us.size() / 2], us.front(), us[us.size() * 99 / 100], checksum & 0xFF);
  std::printf("= raster_frame_vs_reference %s | %.1f us | reference loop %.1f us | %.4f\n", name,
              us[us.size() / 2], reference_us, us[us.size() / 2] / reference_us);
}

}  // namespace

int main() {
  const double reference_us = vz::bench::ReferenceWorkUs();
  std::printf("rasterising one 720x400 frame (RasteriseFrameInto, one core):\n");
  std::printf("reference: a fixed busy loop takes %.1f us\n", reference_us);
  Measure("80x25, busy screen", BusyFrame(25, 16), reference_us);
  Measure("80x25, raster bar (128 DAC)", RasterBarFrame(), reference_us);
  Measure("80x50, busy screen", BusyFrame(50, 8), reference_us);
  return 0;
}
