// Where a path leads on the host once every symbolic link on the way is followed: the one answer
// to "are these two outputs one file" and "does this file stay inside its issue folder".
#pragma once

#include <filesystem>

#include "services/folder_files.h"

namespace vz {

// Follows `path` from the current directory as the kernel would: a ".." after a link climbs
// from where the link led, and a link to a file not made yet still leads to where it would
// make it. What does not exist is kept as it is named.
ResolvedPath ResolvePath(const std::filesystem::path& path);

}  // namespace vz
