#include "host/files/resolved_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace vz {

namespace fs = std::filesystem;

namespace {
// The links followed before the path is taken for a loop, as Linux counts them (MAXSYMLINKS).
constexpr int kMostLinks = 40;

// Pushes the components of `path` so that the first comes off the back first.
void PushComponents(const fs::path& path, std::vector<fs::path>& to_go) {
  const fs::path relative = path.relative_path();
  std::vector<fs::path> parts(relative.begin(), relative.end());
  to_go.insert(to_go.end(), parts.rbegin(), parts.rend());
}

// The text of a link, or the errno of reading it. The buffer grows: some links give no size.
int ReadLink(const fs::path& link, std::string& target) {
  for (std::size_t size = 256;; size *= 2) {
    target.assign(size, '\0');
    const ssize_t length = ::readlink(link.c_str(), target.data(), size);
    if (length < 0) return errno;
    if (static_cast<std::size_t>(length) < size) {
      target.resize(static_cast<std::size_t>(length));
      return 0;
    }
  }
}
}  // namespace

ResolvedPath ResolvePath(const fs::path& path) {
  std::error_code ec;
  const fs::path start = path.is_absolute() ? path : fs::current_path(ec) / path;
  if (ec) return {{}, ec.value()};
  std::vector<fs::path> to_go;
  PushComponents(start, to_go);
  fs::path done = "/";
  int links = 0;
  while (!to_go.empty()) {
    const fs::path part = std::move(to_go.back());
    to_go.pop_back();
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      done = done.parent_path();
      continue;
    }
    fs::path next = done / part;
    struct stat st {};
    if (::lstat(next.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      done = std::move(next);
      continue;
    }
    if (++links > kMostLinks) return {{}, ELOOP};
    std::string target;
    if (const int error = ReadLink(next, target)) return {{}, error};
    const fs::path led(target);
    if (led.is_absolute()) done = "/";
    PushComponents(led, to_go);
  }
  return {done, 0};
}

}  // namespace vz
