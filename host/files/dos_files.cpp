#include "host/files/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vz {

namespace {
constexpr int kEndOfText = 26;
constexpr int kDiskReadError = 100;

bool IsPlainFile(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}
}  // namespace

int OpenDataFile(const char* name, const DataFiles* files) {
  const std::string* placed = files ? files->Placed(name) : nullptr;
  // Without O_NONBLOCK the open of a pipe would wait for a writer before the check can refuse it.
  const int fd = placed ? ::open(placed->c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC)
                        : ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  const int flags = ::fcntl(fd, F_GETFL);
  if (!IsPlainFile(fd) || flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void DataFiles::Hold(std::string name, std::string bytes) {
  for (auto& [held, contents] : held_) {
    if (held == name) {
      contents = std::move(bytes);
      return;
    }
  }
  held_.emplace_back(std::move(name), std::move(bytes));
}

void DataFiles::Place(std::string name, std::string path) {
  for (auto& [placed, at] : placed_) {
    if (placed == name) {
      at = std::move(path);
      return;
    }
  }
  placed_.emplace_back(std::move(name), std::move(path));
}

const std::string* DataFiles::Held(std::string_view name) const {
  for (const auto& [held, contents] : held_) {
    if (held == name) return &contents;
  }
  return nullptr;
}

const std::string* DataFiles::Placed(std::string_view name) const {
  for (const auto& [placed, at] : placed_) {
    if (placed == name) return &at;
  }
  return nullptr;
}

bool CanOpenForReading(const char* name, const DataFiles* files) {
  if (files && files->Held(name)) return true;
  const int fd = OpenDataFile(name, files);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool DosTextFile::Open(const char* name, const DataFiles* files) {
  Close();
  error_ = 0;
  if (files) held_ = files->Held(name);
  held_at_ = 0;
  if (held_) return true;
  const int fd = OpenDataFile(name, files);
  if (fd < 0) return false;
  file_ = ::fdopen(fd, "rb");
  if (!file_) ::close(fd);
  return file_ != nullptr;
}

void DosTextFile::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  held_ = nullptr;
}

int DosTextFile::Peek() {
  if (held_) return held_at_ < held_->size() ? static_cast<uint8_t>((*held_)[held_at_]) : EOF;
  if (!file_ || error_) return EOF;
  const int c = std::fgetc(file_);
  if (c == EOF) {
    if (std::ferror(file_)) error_ = kDiskReadError;
    return EOF;
  }
  std::ungetc(c, file_);
  return c;
}

int DosTextFile::Next() {
  const int c = Peek();
  if (c != EOF && c != kEndOfText) {
    if (held_) {
      ++held_at_;
    } else {
      std::fgetc(file_);
    }
  }
  return c;
}

bool DosTextFile::Eof() {
  const int c = Peek();
  return c == EOF || c == kEndOfText;
}

std::string DosTextFile::ReadLine(std::size_t keep) {
  std::string line;
  for (;;) {
    const int c = Next();
    if (c == EOF || c == kEndOfText) break;
    if (c == '\r') {
      if (Peek() == '\n') Next();
      break;
    }
    if (line.size() < keep) line += static_cast<char>(c);
  }
  return line;
}

}  // namespace vz
