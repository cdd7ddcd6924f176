// An issue folder's files as the host finds and reads them: where a path leads once its
// symbolic links are followed, what kind of file is there, and its bytes read whole. The
// issue-folder reader and the tables file are given one; host/files implements it.
#pragma once

#include <filesystem>
#include <string>

namespace vz {

struct ResolvedPath {
  std::filesystem::path path;  // absolute, with no ".", ".." or symbolic link left in it
  int error = 0;               // 0, or why it could not be followed (ELOOP: a loop of links)
};

enum class FileKind {
  kPlain,
  kFolder,
  kNamedPipe,
  kSocket,
  kCharacterDevice,
  kBlockDevice,
  kUnknown,
};

struct FileLook {
  int error = 0;  // 0, or why nothing could be seen there (ENOENT: nothing of that name)
  FileKind kind = FileKind::kUnknown;
};

// Whether `inner` is `outer` or lies under it, whole component by component (/a/issue2 does not
// lie under /a/issue). Both absolute and resolved.
inline bool PathWithin(const std::filesystem::path& outer, const std::filesystem::path& inner) {
  auto in = inner.begin();
  for (const std::filesystem::path& part : outer) {
    if (part.empty()) continue;  // a trailing slash names no component
    if (in == inner.end() || *in != part) return false;
    ++in;
  }
  return true;
}

class FolderFiles {
 public:
  virtual ~FolderFiles() = default;
  // Follows `path` from the current directory as the kernel would (see host/files'
  // ResolvePath).
  virtual ResolvedPath ResolvePath(const std::filesystem::path& path) const = 0;
  // What is at `path`, a link at its end not followed.
  virtual FileLook LookAt(const std::filesystem::path& path) const = 0;
  // The whole file at a path ResolvePath gave: a link put in its place since is not followed.
  // False with `why` set to the reason ("Permission denied", "not a plain file", "larger than
  // 16 MB").
  virtual bool ReadResolvedFile(const std::string& path, std::string& out,
                                std::string* why) const = 0;
};

}  // namespace vz
