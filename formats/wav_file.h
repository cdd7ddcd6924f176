// A WAV file of 16-bit stereo sound, written as it comes and finished on Close. A write that
// fails (a full disk, the file-size limit) is kept for Close to report; the rest is not
// written.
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
  // Writes the sizes into the header and closes the file. False, with `error` set ("cannot
  // write PATH: why"), when any of the file could not be written. A file that cannot seek (a
  // pipe) keeps the sizes of a stream.
  bool Close(std::string* error = nullptr);
  bool IsOpen() const { return file_ != nullptr; }
  int64_t FramesWritten() const { return frames_; }

 private:
  void Put(const void* bytes, std::size_t size);

  std::FILE* file_ = nullptr;
  std::string path_;
  std::string failure_;  // why a write failed; empty while all went well
  int rate_hz_ = 0;
  int64_t frames_ = 0;
  std::vector<uint8_t> bytes_;  // the little-endian bytes of one write, kept between writes
};

}  // namespace vz
