// The caller's end of a test line: reading what the program sent.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <string>

namespace vz::testing {

// Reads what the caller has been sent, waiting up to five seconds between pieces for `count` bytes
// (a busy machine is slow, never that slow).
inline std::string Receive(int fd, std::size_t count) {
  std::string got;
  while (got.size() < count) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 5000) <= 0) break;
    char buffer[256];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

}  // namespace vz::testing
