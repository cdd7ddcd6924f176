/*
 * Opens data files for reading and hands them out as descriptors or as byte streams over stdio.
 * Both CanOpenForReading and HostDosDrive go through OpenDataFile, so they agree on which files on
 * disk open; a held file counts as readable but is not opened by the drive.
 */
#include "host/files/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace vz {

namespace {
// Asks the open descriptor, not the name, so the answer holds for the very file that will be read.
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
  // O_NONBLOCK was needed only for the open; it is taken off again and the other flags are kept.
  const int flags = ::fcntl(fd, F_GETFL);
  if (!IsPlainFile(fd) || flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool CanOpenForReading(const char* name, const DataFiles* files) {
  if (files && files->Held(name)) return true;
  const int fd = OpenDataFile(name, files);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

namespace {
class StdioFile final : public DosFile {
 public:
  explicit StdioFile(std::FILE* file) : file_(file) {}
  ~StdioFile() override { std::fclose(file_); }
  StdioFile(const StdioFile&) = delete;
  StdioFile& operator=(const StdioFile&) = delete;

  // Gives 0 to 255, or EOF both at the end and on an error; Failed tells the two apart.
  int ReadByte() override { return std::fgetc(file_); }
  bool Failed() const override { return std::ferror(file_) != 0; }

 private:
  std::FILE* file_ = nullptr;
};
}  // namespace

std::unique_ptr<DosFile> HostDosDrive::OpenForReading(const char* name, const DataFiles* files) {
  const int fd = OpenDataFile(name, files);
  if (fd < 0) return nullptr;
  // From here the stream owns the descriptor, and fclose closes both; if fdopen fails, it is still
  // ours to close.
  std::FILE* file = ::fdopen(fd, "rb");
  if (!file) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<StdioFile>(file);
}

}  // namespace vz
