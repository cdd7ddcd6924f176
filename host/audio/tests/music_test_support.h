// Helpers for the music tests: reading back WAV files, loudness (and the test directories).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testing/test_files.h"

namespace vz::testing {

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

struct WavSound {
  int rate_hz = 0;
  int channels = 0;
  std::vector<int16_t> samples;  // interleaved
  // The default of zero channels, which ReadWav returns for a file too short to parse, gives zero
  // frames instead of a division by zero.
  int64_t Frames() const { return channels ? static_cast<int64_t>(samples.size()) / channels : 0; }
};

// Reads a 16-bit PCM WAV file as the WAV writer makes it; fails the test on anything else.
inline WavSound ReadWav(const std::string& path) {
  const std::vector<uint8_t> b = ReadBytes(path);
  WavSound w;
  // Puts a little-endian number together from its highest byte down: F0 55 at offset 24 becomes
  // 0x55F0, a rate of 22000.
  auto le = [&](std::size_t at, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<std::size_t>(i)];
    return v;
  };
  EXPECT_GE(b.size(), 44u);
  // EXPECT_GE records the failure but goes on, so this return is what keeps the header reads below
  // inside the buffer.
  if (b.size() < 44) return w;
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(le(20, 2), 1u);
  EXPECT_EQ(le(34, 2), 16u);
  // Both sizes must match the real file length, so a file whose header was not completed on
  // closing fails here.
  EXPECT_EQ(le(4, 4), b.size() - 8);
  EXPECT_EQ(le(40, 4), b.size() - 44);
  w.channels = static_cast<int>(le(22, 2));
  w.rate_hz = static_cast<int>(le(24, 4));
  for (std::size_t i = 44; i + 1 < b.size(); i += 2)
    w.samples.push_back(static_cast<int16_t>(le(i, 2)));
  return w;
}

// Root mean square of the frames [from, to) of a stereo sound.
inline double Loudness(const WavSound& w, int64_t from_frame, int64_t to_frame) {
  // The range is clipped to the sound, and an empty range counts as silence.
  from_frame = std::max<int64_t>(0, from_frame);
  to_frame = std::min(to_frame, w.Frames());
  if (to_frame <= from_frame) return 0;
  double sum = 0;
  // Both channels go into one sum: frames 0 to 220 cover samples 0 to 439, and the divisor is 440.
  for (int64_t i = from_frame * 2; i < to_frame * 2; ++i) {
    sum += static_cast<double>(w.samples[static_cast<std::size_t>(i)]) *
           w.samples[static_cast<std::size_t>(i)];
  }
  return std::sqrt(sum / static_cast<double>((to_frame - from_frame) * 2));
}

inline int64_t MsToFrames(const WavSound& w, int64_t ms) {
  // Multiplying first keeps the fraction of a rate: 10 ms at 44100 Hz gives 441 frames, where
  // dividing first would give 440.
  return ms * w.rate_hz / 1000;
}

inline std::string FixturePath(const std::string& kind) {
  return std::string(VZ_FIXTURE_DIR) + "/" + kind + ".mod";
}

}  // namespace vz::testing
