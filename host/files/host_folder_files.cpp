/*
 * Answers the folder-file questions from the host's file system, passing path resolution and
 * reading on to the shared functions and looking at file kinds itself.
 */
#include "host/files/host_folder_files.h"

#include <sys/stat.h>

#include <cerrno>

#include "host/files/resolved_path.h"
#include "host/files/whole_file.h"

namespace vz {

namespace {
FileKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::kPlain;
  if (S_ISDIR(mode)) return FileKind::kFolder;
  if (S_ISFIFO(mode)) return FileKind::kNamedPipe;
  if (S_ISSOCK(mode)) return FileKind::kSocket;
  if (S_ISCHR(mode)) return FileKind::kCharacterDevice;
  if (S_ISBLK(mode)) return FileKind::kBlockDevice;
  return FileKind::kUnknown;
}
}  // namespace

ResolvedPath HostFolderFiles::ResolvePath(const std::filesystem::path& path) const {
  // The vz:: is needed: the bare name would find this method, not the free function.
  return vz::ResolvePath(path);
}

FileLook HostFolderFiles::LookAt(const std::filesystem::path& path) const {
  struct stat st {};
  // lstat does not follow a link, so a symbolic link is looked at itself and comes out as kUnknown
  // with error 0.
  if (::lstat(path.c_str(), &st) != 0) return {errno, FileKind::kUnknown};
  return {0, KindOf(st.st_mode)};
}

bool HostFolderFiles::ReadResolvedFile(const std::string& path, std::string& out,
                                       std::string* why) const {
  return vz::ReadResolvedFile(path, out, why);
}

}  // namespace vz
