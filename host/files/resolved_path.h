// Where a path leads on the host once every symbolic link on the way is followed: the one answer
// to "are these two outputs one file" and "does this file stay inside its issue folder".
#pragma once

#include <filesystem>

namespace vz {

struct ResolvedPath {
  std::filesystem::path path;  // absolute, with no ".", ".." or symbolic link left in it
  int error = 0;               // 0, or why it could not be followed (ELOOP: a loop of links)
};

// Follows `path` from the current directory as the kernel would: a ".." after a link climbs
// from where the link led, and a link to a file not made yet still leads to where it would
// make it. What does not exist is kept as it is named.
ResolvedPath ResolvePath(const std::filesystem::path& path);

// Whether `inner` is `outer` or lies under it, whole component by component (/a/issue2 does not
// lie under /a/issue). Both absolute and resolved.
bool PathWithin(const std::filesystem::path& outer, const std::filesystem::path& inner);

}  // namespace vz
