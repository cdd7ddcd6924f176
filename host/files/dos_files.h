// Opening the magazine's data files the way DOS would: by bare name, from the current directory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace vz {

// Opens a data file for reading and returns its descriptor, or -1. Only a plain file opens: a
// directory cannot, as under DOS, and neither can a pipe, a device or a socket (a pipe with no
// writer would hold the program in the open, a device such as /dev/zero never ends).
int OpenDataFile(const char* name);

// Whether a file of that name can be opened for reading (as OpenDataFile opens it).
bool CanOpenForReading(const char* name);

// A text file read line by line as the run-time library reads one: a line ends with a carriage
// return, optionally followed by a line feed (a lone line feed is part of the line); byte 26 or
// the end of the file ends the text.
class DosTextFile {
 public:
  DosTextFile() = default;
  ~DosTextFile() { Close(); }
  DosTextFile(const DosTextFile&) = delete;
  DosTextFile& operator=(const DosTextFile&) = delete;

  bool Open(const char* name);
  void Close();
  bool IsOpen() const { return file_ != nullptr; }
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
  int error_ = 0;
};

}  // namespace vz
