// A WAV file of 16-bit stereo sound, written as it comes and finished on Close.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace vz {

class WavFile {
 public:
  WavFile() = default;
  ~WavFile() { Close(); }
  WavFile(const WavFile&) = delete;
  WavFile& operator=(const WavFile&) = delete;

  // Creates the file; false (with `error` set) when it cannot be written.
  bool Create(const std::string& path, int rate_hz, std::string* error);
  void Write(const int16_t* samples, int64_t frames);
  void WriteSilence(int64_t frames);
  // Writes the sizes into the header and closes the file.
  void Close();
  bool IsOpen() const { return file_ != nullptr; }
  int64_t FramesWritten() const { return frames_; }

 private:
  std::FILE* file_ = nullptr;
  int rate_hz_ = 0;
  int64_t frames_ = 0;
  std::vector<uint8_t> bytes_;  // the little-endian bytes of one write, kept between writes
};

}  // namespace vz
