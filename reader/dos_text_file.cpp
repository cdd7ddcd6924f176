/*
 * Splits a text into lines with one byte of lookahead, taken either from a string held in memory
 * or from a file the drive opens. Peek hides which source is in use, and Next, Eof and ReadLine
 * build on it.
 */
#include "reader/dos_text_file.h"

#include <cstdint>

namespace vz {

namespace {
constexpr int kEnd = -1;
constexpr int kEndOfText = 26;
constexpr int kDiskReadError = 100;
}  // namespace

bool DosTextFile::Open(const char* name, const DataFiles* files) {
  Close();
  error_ = 0;
  if (files) held_ = files->Held(name);
  held_at_ = 0;
  if (held_) return true;
  file_ = drive_.OpenForReading(name, files);
  return file_ != nullptr;
}

// Leaves error_ as it is; the next Open clears it.
void DosTextFile::Close() {
  file_.reset();
  ahead_ = kEnd;
  held_ = nullptr;
}

int DosTextFile::Peek() {
  if (held_) return held_at_ < held_->size() ? static_cast<uint8_t>((*held_)[held_at_]) : kEnd;
  if (!file_ || error_) return kEnd;
  if (ahead_ != kEnd) return ahead_;
  ahead_ = file_->ReadByte();
  // A failed read looks like the end of the text to callers, so they must check error() to tell
  // the two apart.
  if (ahead_ == kEnd && file_->Failed()) error_ = kDiskReadError;
  return ahead_;
}

int DosTextFile::Next() {
  const int c = Peek();
  // Byte 26 is not consumed, so later reads meet it again and keep returning empty lines.
  if (c != kEnd && c != kEndOfText) {
    if (held_) {
      ++held_at_;
    } else {
      ahead_ = kEnd;
    }
  }
  return c;
}

bool DosTextFile::Eof() {
  const int c = Peek();
  return c == kEnd || c == kEndOfText;
}

std::string DosTextFile::ReadLine(std::size_t keep) {
  std::string line;
  for (;;) {
    const int c = Next();
    if (c == kEnd || c == kEndOfText) break;
    if (c == '\r') {
      if (Peek() == '\n') Next();
      break;
    }
    if (line.size() < keep) line += static_cast<char>(c);
  }
  return line;
}

}  // namespace vz
