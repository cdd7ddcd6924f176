#include "host/files/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/files/dos_files.h"

namespace vz {

namespace {

// Reads an open descriptor to its end and closes it; false with `why` set when it is no plain
// file, fails or passes the limit.
bool ReadOpened(int fd, std::string& out, std::string* why) {
  struct stat st {};
  const char* fault = nullptr;
  if (::fstat(fd, &st) != 0) {
    fault = std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    fault = "not a plain file";
  } else if (static_cast<std::size_t>(st.st_size) > kWholeFileLimitBytes) {
    fault = "larger than 16 MB";
  }
  out.clear();
  if (!fault) out.reserve(static_cast<std::size_t>(st.st_size));
  // Read to the end, not to the size seen at the open: a file that grows past the limit meanwhile
  // is refused as well.
  char buffer[65536];
  while (!fault) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno != EINTR) fault = std::strerror(errno);
      continue;
    }
    out.append(buffer, static_cast<std::size_t>(n));
    if (out.size() > kWholeFileLimitBytes) fault = "larger than 16 MB";
  }
  ::close(fd);
  if (!fault) return true;
  out.clear();
  if (why) *why = fault;
  return false;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& out, const DataFiles* files) {
  const int fd = OpenDataFile(path.c_str(), files);
  if (fd < 0) return false;
  return ReadOpened(fd, out, nullptr);
}

bool ReadResolvedFile(const std::string& path, std::string& out, std::string* why) {
  // O_NONBLOCK: a pipe put here since would hold the open until a writer came.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (why) *why = std::strerror(errno);
    return false;
  }
  return ReadOpened(fd, out, why);
}

bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string* error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  int failure = fd < 0 ? errno : 0;
  for (std::size_t at = 0; !failure && at < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
    if (n > 0) {
      at += static_cast<std::size_t>(n);
    } else if (n == 0 || errno != EINTR) {
      failure = n == 0 ? EIO : errno;
    }
  }
  // A file system that writes late (NFS, a full quota) may say so only when the file is closed.
  if (fd >= 0 && ::close(fd) != 0 && !failure) failure = errno;
  if (!failure) return true;
  if (error) *error = "cannot write " + path + ": " + std::strerror(failure);
  return false;
}

}  // namespace vz
