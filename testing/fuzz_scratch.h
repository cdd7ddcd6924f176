// A scratch folder for fuzz targets that hand their input to the program as a file of a bare
// name: each input runs inside the folder, and the fuzzer's own folder is back afterwards (it
// reads its seeds by relative names as it goes). The folder goes when the fuzzer exits.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace vz::fuzz {

class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vz-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // Writes the input as the file `name` and runs `body` with the folder as the current one.
  template <typename Body>
  void Run(const char* name, const uint8_t* data, std::size_t size, Body body) const {
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(path_);
    {
      std::ofstream out(name, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
      if (!out) std::abort();
    }
    body();
    std::filesystem::current_path(before);
  }

 private:
  std::filesystem::path path_;
};

}  // namespace vz::fuzz
