// Opening the magazine's data files the way DOS would: by bare name, from the current directory.
#pragma once

#include <cstdint>
#include <cstdio>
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
  void Hold(std::string name, std::string bytes);
  // The file of that name is opened at `path`, a path ResolvePath gave (no symbolic link left
  // in it), afresh each time as DOS opens it.
  void Place(std::string name, std::string path);
  // The bytes held under that name, or null.
  const std::string* Held(std::string_view name) const;
  // The path the name is placed at, or null.
  const std::string* Placed(std::string_view name) const;
  bool HoldsAny() const { return !held_.empty(); }

 private:
  std::vector<std::pair<std::string, std::string>> held_;
  std::vector<std::pair<std::string, std::string>> placed_;
};

// Opens a data file for reading and returns its descriptor, or -1. Only a plain file opens: a
// directory cannot, as under DOS, and neither can a pipe, a device or a socket (a pipe with no
// writer would hold the program in the open, a device such as /dev/zero never ends). A name
// `files` places opens at its path, and a symbolic link put there since does not open.
int OpenDataFile(const char* name, const DataFiles* files = nullptr);

// Whether a file of that name can be opened for reading (as OpenDataFile opens it), or is held.
bool CanOpenForReading(const char* name, const DataFiles* files = nullptr);

// A text file read line by line as the run-time library reads one: a line ends with a carriage
// return, optionally followed by a line feed (a lone line feed is part of the line); byte 26 or
// the end of the file ends the text.
class DosTextFile {
 public:
  DosTextFile() = default;
  ~DosTextFile() { Close(); }
  DosTextFile(const DosTextFile&) = delete;
  DosTextFile& operator=(const DosTextFile&) = delete;

  // Opens the held file of that name, or else the file in the current directory.
  bool Open(const char* name, const DataFiles* files = nullptr);
  void Close();
  bool IsOpen() const { return file_ != nullptr || held_ != nullptr; }
  // Reads the next line, keeping at most `keep` characters of it. Past the end it reads an
  // empty line.
  std::string ReadLine(std::size_t keep);
  // True at the end of the text (the end of the file or a byte 26).
  bool Eof();
  // The I/O error number of a failed read (100, as the run-time library reports a read
  // failure), or 0.
  int error() const { return error_; }

 private:
  int Peek();
  int Next();

  std::FILE* file_ = nullptr;
  const std::string* held_ = nullptr;  // reading a held file instead
  std::size_t held_at_ = 0;
  int error_ = 0;
};

}  // namespace vz
