// door_bench: the door serving many telnet callers at once, as a systemd socket unit with
// Accept=yes serves them: systemd-socket-activate listens on 127.0.0.1 and starts one vortzine
// --door for each caller; the callers are telnet clients in this process.
//
//   door_bench [--callers N] [--intro-seconds S] [--menu-seconds S] [--program PATH] [--issue DIR]
//
// - the intro: the bytes a caller receives per second while the raster bars glow (what a slow
//   line must carry), from the first frame on;
// - the main menu with the marquee running, every caller in it: each door process's CPU per
//   wall second (from the scheduler's statistics), its resident memory (RSS, and PSS: the
//   shared pages divided among the processes that share them), and the bytes each caller
//   receives per second; beside them ten processes that wake once a frame and do nothing, over
//   the same seconds, whose median each door's CPU (and wake-ups) are given against as well.
// Lines that start with "= " are the summary scripts/bench collects.
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "process_run_time.h"
#include "reference_work.h"
#include "testing/telnet_caller.h"

#ifndef VORTZINE_BENCH_PROGRAM
#define VORTZINE_BENCH_PROGRAM "vortzine"
#endif
#ifndef VORTZINE_BENCH_ISSUE_DIR
#define VORTZINE_BENCH_ISSUE_DIR "issue"
#endif

namespace {

using Clock = std::chrono::steady_clock;
using vz::testing::CallerPlays;
using vz::testing::TelnetCaller;

struct Options {
  int callers = 100;
  double intro_seconds = 5;
  double menu_seconds = 10;
  std::string program = VORTZINE_BENCH_PROGRAM;
  std::string issue = VORTZINE_BENCH_ISSUE_DIR;
};

// Reads whatever the callers have been sent, for `seconds`.
void PumpAll(std::vector<std::unique_ptr<TelnetCaller>>& callers, double seconds) {
  const auto until = Clock::now() + std::chrono::duration<double>(seconds);
  std::vector<pollfd> fds(callers.size());
  while (Clock::now() < until) {
    for (std::size_t i = 0; i < callers.size(); ++i) fds[i] = pollfd{callers[i]->fd(), POLLIN, 0};
    ::poll(fds.data(), fds.size(), 5);
    for (std::size_t i = 0; i < callers.size(); ++i) {
      if (fds[i].revents) callers[i]->Pump(0);
    }
  }
}

std::size_t TotalBytes(const std::vector<std::unique_ptr<TelnetCaller>>& callers) {
  std::size_t total = 0;
  for (const auto& c : callers) total += c->raw().size();
  return total;
}

// A field of /proc/PID/status or smaps_rollup, in kB.
double ProcKb(pid_t pid, const std::string& file, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field + ":", 0) == 0)
      return std::strtod(line.c_str() + field.size() + 1, nullptr);
  }
  return 0;
}

std::vector<pid_t> SpawnedPids(const std::string& log) {
  std::ifstream in(log);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  std::vector<pid_t> pids;
  const std::regex spawn("Spawned .* as PID ([0-9]+)");
  for (std::sregex_iterator i(text.begin(), text.end(), spawn), end; i != end; ++i) {
    pids.push_back(std::stoi((*i)[1]));
  }
  return pids;
}

// A number given on the command line, refused unless the whole of it is one.
bool NumberArg(const std::string& text, double& number) {
  char* end = nullptr;
  number = std::strtod(text.c_str(), &end);
  return !text.empty() && *end == '\0';
}

bool Parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return false;
    const std::string value = argv[++i];
    double number = 0;
    if (arg == "--callers") {
      if (!NumberArg(value, number) || number > 100000) return false;
      o.callers = static_cast<int>(std::max(1.0, number));
    } else if (arg == "--intro-seconds") {
      if (!NumberArg(value, o.intro_seconds)) return false;
    } else if (arg == "--menu-seconds") {
      if (!NumberArg(value, o.menu_seconds)) return false;
    } else if (arg == "--program") {
      o.program = value;
    } else if (arg == "--issue") {
      o.issue = value;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!Parse(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: door_bench [--callers N] [--intro-seconds S] [--menu-seconds S] "
                 "[--program PATH] [--issue DIR]\n");
    return 2;
  }
  ::signal(SIGPIPE, SIG_IGN);
  const int port = TelnetCaller::FreePort();
  char log_template[] = "/tmp/door-bench-XXXXXX";
  const int log_fd = ::mkstemp(log_template);
  const std::string log = log_template;
  const std::string listen = "127.0.0.1:" + std::to_string(port);
  const pid_t activate = ::fork();
  if (activate == 0) {
    ::dup2(log_fd, 2);
    ::execl("/usr/bin/systemd-socket-activate", "systemd-socket-activate", "--inetd", "-a", "-l",
            listen.c_str(), o.program.c_str(), "--door", "--issue", o.issue.c_str(), nullptr);
    ::_exit(127);
  }
  ::close(log_fd);

  std::vector<std::unique_ptr<TelnetCaller>> callers;
  for (int i = 0; i < o.callers; ++i) {
    auto caller = TelnetCaller::Connect(port, CallerPlays{});
    if (!caller) {
      std::fprintf(stderr, "door_bench: no listener on %s\n", listen.c_str());
      ::kill(activate, SIGTERM);
      return 1;
    }
    callers.push_back(std::move(caller));
  }
  // Every caller greeted and its first frame come: the intro has begun everywhere.
  const auto greeted_by = Clock::now() + std::chrono::seconds(30);
  for (;;) {
    PumpAll(callers, 0.05);
    const bool all = std::all_of(callers.begin(), callers.end(), [](const auto& c) {
      const std::size_t q = c->data().find("\x1b[?7l");
      return q != std::string::npos && c->data().find("\x1b[2J", q) != std::string::npos;
    });
    if (all || Clock::now() > greeted_by) break;
  }
  const std::vector<pid_t> pids = SpawnedPids(log);
  std::printf("%d callers on %s, %zu door processes\n", o.callers, listen.c_str(), pids.size());

  // The intro: its fade from black, then the raster bars until the caller's key.
  const std::size_t intro_from = TotalBytes(callers);
  PumpAll(callers, o.intro_seconds);
  const double intro_bytes_per_s =
      static_cast<double>(TotalBytes(callers) - intro_from) / o.intro_seconds / o.callers;
  std::printf("intro, per caller:              %8.0f bytes/s (%.1f kbit/s)\n", intro_bytes_per_s,
              intro_bytes_per_s * 8 / 1000);

  // Into the main menu: the intro's key, its fade and the backdrop's, then the marquee.
  for (auto& c : callers) c->Type(" ");
  PumpAll(callers, 4);
  vz::bench::FrameSleepers<10> sleepers;
  std::vector<int64_t> run_before;
  int64_t wakes_before = 0;
  for (pid_t pid : pids) {
    run_before.push_back(vz::bench::ProcessRunNs(pid));
    wakes_before += vz::bench::ProcessWakeUps(pid);
  }
  sleepers.Start(vz::bench::ProcessRunNs);
  const int64_t sleeper_wakes_before = vz::bench::ProcessWakeUps(sleepers.pid(0));
  const std::size_t menu_from = TotalBytes(callers);
  const auto menu_start = Clock::now();
  PumpAll(callers, o.menu_seconds);
  const double wall_s = std::chrono::duration<double>(Clock::now() - menu_start).count();
  const double sleeper_cpu = sleepers.PercentOfCore(vz::bench::ProcessRunNs);
  const double sleeper_wakes =
      static_cast<double>(vz::bench::ProcessWakeUps(sleepers.pid(0)) - sleeper_wakes_before) /
      wall_s;
  int64_t wakes_after = 0;
  for (pid_t pid : pids) wakes_after += vz::bench::ProcessWakeUps(pid);
  const double menu_bytes_per_s =
      static_cast<double>(TotalBytes(callers) - menu_from) / wall_s / o.callers;
  double cpu_sum = 0, cpu_max = 0, rss_sum = 0, rss_max = 0, pss_sum = 0;
  for (std::size_t i = 0; i < pids.size(); ++i) {
    const double cpu = 100.0 *
                       static_cast<double>(vz::bench::ProcessRunNs(pids[i]) - run_before[i]) / 1e9 /
                       wall_s;
    cpu_sum += cpu;
    cpu_max = std::max(cpu_max, cpu);
    const double rss = ProcKb(pids[i], "status", "VmRSS") / 1024;
    rss_sum += rss;
    rss_max = std::max(rss_max, rss);
    pss_sum += ProcKb(pids[i], "smaps_rollup", "Pss") / 1024;
  }
  const double n = std::max<double>(1, static_cast<double>(pids.size()));
  std::printf("main menu, per caller:          %8.0f bytes/s\n", menu_bytes_per_s);
  std::printf("main menu, CPU per door:        %8.3f%% of one core (most %.3f%%; all %.1f%%)\n",
              cpu_sum / n, cpu_max, cpu_sum);
  std::printf("resident memory per door:       %8.1f MB RSS (most %.1f MB), %.2f MB PSS\n",
              rss_sum / n, rss_max, pss_sum / n);
  const double wakes_per_door = static_cast<double>(wakes_after - wakes_before) / wall_s / n;
  std::printf("wake-ups per door:              %8.1f /s\n", wakes_per_door);
  std::printf("a process waking once a frame:  %8.3f%% of one core (median of 10), %.1f /s\n",
              sleeper_cpu, sleeper_wakes);

  std::printf("= door_cpu_per_caller_menu | %.3f %%core (%d callers) | 0.25 %%core target | %.2f\n",
              cpu_sum / n, o.callers, cpu_sum / n / 0.25);
  std::printf(
      "= door_cpu_per_caller_vs_frame_sleeper | %.3f %%core (%d callers) | %.3f %%core a process "
      "waking 70 times a second | %.2f\n",
      cpu_sum / n, o.callers, sleeper_cpu, vz::bench::RatioTo(cpu_sum / n, sleeper_cpu));
  std::printf("= door_wakeups_per_caller | %.1f /s | %.1f /s once a frame | %.2f\n", wakes_per_door,
              sleeper_wakes, vz::bench::RatioTo(wakes_per_door, sleeper_wakes));
  std::printf("= door_pss_per_caller | %.2f MB PSS (%d callers) | 1.7 MB target | %.2f\n",
              pss_sum / n, o.callers, pss_sum / n / 1.7);
  std::printf("= door_rss_per_caller | %.1f MB RSS (%.1f MB PSS) | 12 MB target | %.2f\n",
              rss_sum / n, pss_sum / n, rss_sum / n / 12);
  std::printf("= door_bytes_per_caller_menu | %.0f B/s | intro %.0f B/s | %.3f\n", menu_bytes_per_s,
              intro_bytes_per_s, menu_bytes_per_s / intro_bytes_per_s);
  std::printf("= door_intro_bytes_per_s | %.0f B/s (%.1f kbit/s) | 33.6 kbit/s modem | %.2f\n",
              intro_bytes_per_s, intro_bytes_per_s * 8 / 1000, intro_bytes_per_s * 8 / 33600);

  callers.clear();  // hang up: every door ends with the carrier code
  ::kill(activate, SIGTERM);
  ::waitpid(activate, nullptr, 0);
  ::unlink(log.c_str());
  return 0;
}
