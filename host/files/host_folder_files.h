// The host's side of an issue folder's files: ResolvePath, lstat and ReadResolvedFile.
#pragma once

#include "services/folder_files.h"

namespace vz {

class HostFolderFiles final : public FolderFiles {
 public:
  ResolvedPath ResolvePath(const std::filesystem::path& path) const override;
  FileLook LookAt(const std::filesystem::path& path) const override;
  bool ReadResolvedFile(const std::string& path, std::string& out, std::string* why) const override;
};

}  // namespace vz
