// The time every thread of a process has run, and how often they have woken, from the
// scheduler's statistics in /proc: for the benchmarks that measure the program from outside.
#pragma once

#include <dirent.h>
#include <sys/types.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace vz::bench {

// The sum over the process's threads of what `read` takes from each thread's folder in /proc.
template <typename ThreadFigure>
int64_t SumOverThreads(pid_t pid, ThreadFigure read) {
  int64_t total = 0;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = ::opendir(tasks.c_str());
  if (!dir) return 0;
  while (const dirent* e = ::readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    total += read(tasks + "/" + e->d_name);
  }
  ::closedir(dir);
  return total;
}

inline int64_t ProcessRunNs(pid_t pid) {
  return SumOverThreads(pid, [](const std::string& thread) {
    std::ifstream in(thread + "/schedstat");
    int64_t ns = 0;
    return in >> ns ? ns : int64_t{0};
  });
}

// How often a thread (its folder in /proc) has gone to sleep of its own accord (each sleep ends
// in one wake-up): its voluntary context switches.
inline int64_t ThreadWakeUps(const std::string& thread) {
  std::ifstream in(thread + "/status");
  const std::string key = "voluntary_ctxt_switches:";
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) == 0) return static_cast<int64_t>(std::stoll(line.substr(key.size())));
  }
  return int64_t{0};
}

inline int64_t ProcessWakeUps(pid_t pid) {
  return SumOverThreads(pid, ThreadWakeUps);
}

}  // namespace vz::bench
