// A text file read line by line as the run-time library reads one.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "services/dos_files.h"

namespace vz {

// A line ends with a carriage return, optionally followed by a line feed (a lone line feed is
// part of the line); byte 26 or the end of the file ends the text.
class DosTextFile {
 public:
  explicit DosTextFile(DosDrive& drive) : drive_(drive) {}

  // Opens the held file of that name, or else the file the drive opens by that name.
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

  DosDrive& drive_;
  std::unique_ptr<DosFile> file_;
  int ahead_ = -1;                     // the byte Peek read from the file and Next has not taken
  const std::string* held_ = nullptr;  // reading a held file instead
  std::size_t held_at_ = 0;
  int error_ = 0;
};

}  // namespace vz
