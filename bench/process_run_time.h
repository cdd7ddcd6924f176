// The time every thread of a process has run, from the scheduler's statistics in /proc: for the
// benchmarks that measure the program from outside.
#pragma once

#include <dirent.h>
#include <sys/types.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace vz::bench {

inline int64_t ProcessRunNs(pid_t pid) {
  int64_t total = 0;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = ::opendir(tasks.c_str());
  if (!dir) return 0;
  while (const dirent* e = ::readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    std::ifstream in(tasks + "/" + e->d_name + "/schedstat");
    int64_t ns = 0;
    if (in >> ns) total += ns;
  }
  ::closedir(dir);
  return total;
}

// How often every thread of a process has gone to sleep of its own accord (each sleep ends in
// one wake-up), from the threads' voluntary context switches in /proc.
inline int64_t ProcessWakeUps(pid_t pid) {
  int64_t total = 0;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = ::opendir(tasks.c_str());
  if (!dir) return 0;
  while (const dirent* e = ::readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    std::ifstream in(tasks + "/" + e->d_name + "/status");
    const std::string key = "voluntary_ctxt_switches:";
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind(key, 0) == 0) total += std::stoll(line.substr(key.size()));
    }
  }
  ::closedir(dir);
  return total;
}

}  // namespace vz::bench
