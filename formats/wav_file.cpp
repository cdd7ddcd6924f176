/*
 * Writes the sound behind a 44-byte header whose sizes are known only at the end. Create puts down
 * a header for zero frames to hold the place, Write and WriteSilence append data and count frames,
 * and Close goes back to fill in the real sizes. All output goes through Put, which keeps the
 * first failure in failure_; from then on nothing more is written, and Close reports it.
 */
#include "formats/wav_file.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

namespace vz {

namespace {
constexpr int kChannels = 2;
constexpr int kBytesPerFrame = kChannels * 2;

// Lowest byte first whatever the host's own order: 22000, or 0x55F0, in four bytes is F0 55 00 00.
void PutLe(uint8_t* at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

std::array<uint8_t, 44> Header(int rate_hz, int64_t frames) {
  std::array<uint8_t, 44> h{};
  const uint32_t data_bytes = static_cast<uint32_t>(frames * kBytesPerFrame);
  std::memcpy(&h[0], "RIFF", 4);
  // The RIFF size leaves out the first 8 bytes: it is the other 36 of the header plus the data.
  PutLe(&h[4], 36 + data_bytes, 4);
  std::memcpy(&h[8], "WAVEfmt ", 8);
  PutLe(&h[16], 16, 4);
  PutLe(&h[20], 1, 2);  // PCM
  PutLe(&h[22], kChannels, 2);
  PutLe(&h[24], static_cast<uint32_t>(rate_hz), 4);
  PutLe(&h[28], static_cast<uint32_t>(rate_hz * kBytesPerFrame), 4);
  PutLe(&h[32], kBytesPerFrame, 2);
  PutLe(&h[34], 16, 2);
  std::memcpy(&h[36], "data", 4);
  PutLe(&h[40], data_bytes, 4);
  return h;
}
}  // namespace

bool WavFile::Create(const std::string& path, int rate_hz, std::string* error) {
  Close();
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    if (error) *error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  path_ = path;
  failure_.clear();
  rate_hz_ = rate_hz;
  frames_ = 0;
  const auto header = Header(rate_hz_, 0);
  Put(header.data(), header.size());
  return true;
}

void WavFile::Put(const void* bytes, std::size_t size) {
  if (!failure_.empty()) return;
  if (std::fwrite(bytes, 1, size, file_) != size) failure_ = std::strerror(errno);
}

void WavFile::Write(const int16_t* samples, int64_t frames) {
  if (!file_ || frames <= 0 || !failure_.empty()) return;
  bytes_.resize(static_cast<std::size_t>(frames * kBytesPerFrame));
  for (int64_t i = 0; i < frames * kChannels; ++i) {
    PutLe(&bytes_[static_cast<std::size_t>(i * 2)], static_cast<uint16_t>(samples[i]), 2);
  }
  Put(bytes_.data(), bytes_.size());
  frames_ += frames;
}

void WavFile::WriteSilence(int64_t frames) {
  if (!file_ || frames <= 0 || !failure_.empty()) return;
  bytes_.assign(static_cast<std::size_t>(frames * kBytesPerFrame), 0);
  Put(bytes_.data(), bytes_.size());
  frames_ += frames;
}

bool WavFile::Close(std::string* error) {
  if (!file_) return true;
  // Flushing first brings out a failure to write buffered sound before the header claims that
  // sound is there.
  if (std::fflush(file_) != 0 && failure_.empty()) failure_ = std::strerror(errno);
  if (failure_.empty() && std::fseek(file_, 0, SEEK_SET) == 0) {
    const auto header = Header(rate_hz_, frames_);
    Put(header.data(), header.size());
  }
  // fclose gives up the handle even when it fails, so file_ is cleared either way and a second
  // Close does nothing.
  if (std::fclose(file_) != 0 && failure_.empty()) failure_ = std::strerror(errno);
  file_ = nullptr;
  if (failure_.empty()) return true;
  if (error) *error = "cannot write " + path_ + ": " + failure_;
  return false;
}

}  // namespace vz
