// A DOS drive for tests: files in memory by name; a file may fail to read after some bytes.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "services/dos_files.h"

namespace vz::testing {

class FakeDosDrive final : public DosDrive {
 public:
  struct File {
    std::string bytes;
    std::optional<std::size_t> fails_at;  // a read at this offset fails
  };

  std::unique_ptr<DosFile> OpenForReading(const char* name, const DataFiles*) override {
    const auto found = files.find(name);
    if (found == files.end()) return nullptr;
    return std::make_unique<Reading>(found->second);
  }

  std::map<std::string, File, std::less<>> files;

 private:
  class Reading final : public DosFile {
   public:
    explicit Reading(const File& file) : file_(file) {}
    int ReadByte() override {
      if (failed_ || (file_.fails_at && at_ >= *file_.fails_at)) {
        failed_ = true;
        return -1;
      }
      return at_ < file_.bytes.size() ? static_cast<unsigned char>(file_.bytes[at_++]) : -1;
    }
    bool Failed() const override { return failed_; }

   private:
    const File& file_;
    std::size_t at_ = 0;
    bool failed_ = false;
  };
};

}  // namespace vz::testing
