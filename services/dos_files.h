// The magazine's data files as DOS opens them: by bare name. Which files an issue holds or
// places is plain data kept here; opening a file on the host is the host's (host/files).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vz {

// The magazine's data files by the names it opens them by (VORTZINE.DAT, MAGMUSIC.0,
// MAGMUSIC.1). An issue folder makes its files in memory and holds them here; a built issue
// places them, each at the path it leads to inside its folder; a name held or placed by nobody
// is read from the current directory, as DOS reads a bare name. A null DataFiles holds nothing.
class DataFiles {
 public:
  void Hold(std::string name, std::string bytes) { Put(held_, std::move(name), std::move(bytes)); }
  // The file of that name is opened at `path`, a path ResolvePath gave (no symbolic link left
  // in it), afresh each time as DOS opens it.
  void Place(std::string name, std::string path) { Put(placed_, std::move(name), std::move(path)); }
  // The bytes held under that name, or null.
  const std::string* Held(std::string_view name) const { return Find(held_, name); }
  // The path the name is placed at, or null.
  const std::string* Placed(std::string_view name) const { return Find(placed_, name); }
  bool HoldsAny() const { return !held_.empty(); }

 private:
  using Entries = std::vector<std::pair<std::string, std::string>>;
  static void Put(Entries& entries, std::string name, std::string value) {
    for (auto& [known, at] : entries) {
      if (known == name) {
        at = std::move(value);
        return;
      }
    }
    entries.emplace_back(std::move(name), std::move(value));
  }
  static const std::string* Find(const Entries& entries, std::string_view name) {
    for (const auto& [known, at] : entries) {
      if (known == name) return &at;
    }
    return nullptr;
  }

  Entries held_;
  Entries placed_;
};

// A data file open for reading, byte by byte.
class DosFile {
 public:
  virtual ~DosFile() = default;
  // The next byte (0-255), or -1 at the end of the file or when a read fails.
  virtual int ReadByte() = 0;
  // Whether a read has failed (the end of the file is no failure).
  virtual bool Failed() const = 0;
};

// Where the magazine's data files are opened on the host, by the names it gives.
class DosDrive {
 public:
  virtual ~DosDrive() = default;
  // The file of that name, or null when it does not open. Only a plain file opens (no
  // directory, pipe, device or socket); a name `files` places opens at its path, and a symbolic
  // link put there since does not open. Held files are not the drive's: the caller reads them.
  virtual std::unique_ptr<DosFile> OpenForReading(const char* name, const DataFiles* files) = 0;
};

}  // namespace vz
