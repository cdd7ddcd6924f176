#include "host/files/whole_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

#include "host/files/dos_files.h"

namespace vz {

bool ReadWholeFile(const std::string& path, std::string& out) {
  const int fd = OpenDataFile(path.c_str());
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && static_cast<std::size_t>(st.st_size) <= kWholeFileLimitBytes;
  out.clear();
  if (ok) out.reserve(static_cast<std::size_t>(st.st_size));
  // Read to the end, not to the size seen at the open: a file that grows past the limit meanwhile
  // is refused as well.
  char buffer[65536];
  while (ok) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      ok = errno == EINTR;
      continue;
    }
    out.append(buffer, static_cast<std::size_t>(n));
    ok = out.size() <= kWholeFileLimitBytes;
  }
  ::close(fd);
  if (!ok) out.clear();
  return ok;
}

bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string* error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace vz
