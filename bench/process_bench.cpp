// process_bench: the vortzine program itself, run as a reader would run it, from outside.
//
//   process_bench [--program PATH] [--issue DIR] [--keys SCRIPT] [--runs N] [--menu-seconds N]
//
// - start-up: in a 100x60 pseudo-terminal on the real clock, from the fork that runs the
//   program to the first bytes of its first frame (the synchronized-update opening each frame
//   begins with); the median of N runs;
// - the main menu waiting, whole process (every thread, the sound output included): CPU per
//   wall second, from the scheduler's run time of each thread, and wake-ups per second, from
//   the threads' voluntary context switches; beside it, measured the same way over the same
//   seconds, a reference process that wakes once a frame (70 times a second) and does nothing;
//   and the wake-ups of SDL's sound thread alone, where SDL opened a sound device;
// - peak memory (maximum resident set size) of that terminal run and of a headless run;
// - headless speed: the tour session script played with --headless --report, emulated seconds
//   (the report's emulated_ms) per wall second; the best of N runs.
// Lines that start with "= " are the summary scripts/bench collects.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "process_run_time.h"
#include "reference_work.h"

#ifndef VORTZINE_BENCH_PROGRAM
#define VORTZINE_BENCH_PROGRAM "vortzine"
#endif
#ifndef VORTZINE_BENCH_ISSUE_DIR
#define VORTZINE_BENCH_ISSUE_DIR "issue"
#endif
#ifndef VORTZINE_BENCH_TOUR
#define VORTZINE_BENCH_TOUR "tour.keys"
#endif

namespace {

namespace fs = std::filesystem;

int64_t WallNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

struct Options {
  std::string program = VORTZINE_BENCH_PROGRAM;
  std::string issue = VORTZINE_BENCH_ISSUE_DIR;
  std::string keys = VORTZINE_BENCH_TOUR;
  int runs = 5;
  int menu_seconds = 5;
};

// A child in a pseudo-terminal, with everything it writes read and looked through.
class PtyChild {
 public:
  PtyChild(const Options& o, const std::vector<std::string>& args) {
    winsize size{};
    size.ws_col = 100;
    size.ws_row = 60;
    started_ns_ = WallNs();
    pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      ::setenv("TERM", "xterm-256color", 1);
      ::setenv("COLORTERM", "truecolor", 1);
      if (::chdir(o.issue.c_str()) != 0) ::_exit(127);
      std::vector<char*> argv;
      argv.push_back(const_cast<char*>(o.program.c_str()));
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(o.program.c_str(), argv.data());
      ::_exit(127);
    }
  }
  ~PtyChild() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
  }
  PtyChild(const PtyChild&) = delete;
  PtyChild& operator=(const PtyChild&) = delete;

  bool ok() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  int64_t started_ns() const { return started_ns_; }

  // Reads what has come for up to `ms`; returns the wall time at which `needle` first appeared
  // (since the start), or -1.
  int64_t ReadFor(int ms, std::string_view needle = {}) {
    const int64_t end = WallNs() + int64_t{ms} * 1'000'000;
    char buffer[65536];
    for (;;) {
      const int64_t left_ms = (end - WallNs()) / 1'000'000;
      if (left_ms <= 0) return -1;
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left_ms)) <= 0) continue;
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) return -1;  // the child has gone
      if (!needle.empty()) {
        tail_.append(buffer, static_cast<std::size_t>(n));
        if (tail_.find(needle) != std::string::npos) return WallNs() - started_ns_;
        if (tail_.size() > needle.size()) tail_.erase(0, tail_.size() - needle.size());
      }
    }
  }
  void Type(std::string_view keys) {
    [[maybe_unused]] const ssize_t n = ::write(master_, keys.data(), keys.size());
  }
  // Ends the child with SIGTERM, reading its last output; returns its resource usage.
  rusage End() {
    ::kill(pid_, SIGTERM);
    rusage usage{};
    int status = 0;
    const int64_t deadline = WallNs() + 5'000'000'000;
    while (::wait4(pid_, &status, WNOHANG, &usage) == 0 && WallNs() < deadline) ReadFor(20);
    reaped_ = true;
    return usage;
  }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  int64_t started_ns_ = 0;
  bool reaped_ = false;
  std::string tail_;
};

using vz::bench::FrameSleeper;
using vz::bench::ProcessRunNs;
using vz::bench::ProcessWakeUps;

// SDL names its playback thread "SDLAudioP" and the device's number ("SDLAudioP2"): the thread
// the sound output's callback runs on.
constexpr std::string_view kSoundThreadPrefix = "SDLAudioP";
constexpr double kSoundThreadWakeUpsTarget = 25;

// The sound thread's voluntary context switches, or -1 where the process has none (SDL opened
// no sound device).
int64_t SoundThreadWakeUps(pid_t pid) {
  bool found = false;
  const int64_t wakes = vz::bench::SumOverThreads(pid, [&found](const std::string& thread) {
    std::ifstream in(thread + "/comm");
    std::string name;
    if (!(in >> name) || name.rfind(kSoundThreadPrefix, 0) != 0) return int64_t{0};
    found = true;
    return vz::bench::ThreadWakeUps(thread);
  });
  return found ? wakes : -1;
}

// The sound thread's wake-ups per second over the menu's seconds, and what they stand for: SDL's
// dummy output has no device behind it, and its thread sleeps a device buffer's time between
// callbacks, so there they are the pace at which SDL asks for sound, not a sound card's.
void PrintSoundThread(int64_t wakes0, int64_t wakes, double seconds) {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  if (wakes0 < 0 || wakes < 0) {
    std::printf(
        "the sound thread: none; SDL opened no sound device (%s), so the music played nowhere "
        "and no sound thread is in the figures above (SDL_AUDIODRIVER=dummy gives SDL's dummy "
        "output)\n",
        driver ? driver : "SDL_AUDIODRIVER unset");
    std::printf("= wakeups_menu_sound_thread | none (no sound device) | %.0f /s target | -\n",
                kSoundThreadWakeUpsTarget);
    return;
  }
  const double per_s = static_cast<double>(wakes - wakes0) / seconds;
  const bool dummy = driver && std::string_view(driver) == "dummy";
  std::printf("the sound thread (%s*) in the menu, %s: %.1f wake-ups a second\n",
              std::string(kSoundThreadPrefix).c_str(),
              dummy ? "SDL's dummy output (no device: SDL sleeps a buffer's time between callbacks)"
                    : "SDL's sound device",
              per_s);
  std::printf("= wakeups_menu_sound_thread | %.1f /s | %.0f /s target | %.2f\n", per_s,
              kSoundThreadWakeUpsTarget, per_s / kSoundThreadWakeUpsTarget);
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

constexpr std::string_view kFrameOpening = "\x1b[?2026h";

void StartUp(const Options& o) {
  std::vector<double> ms;
  for (int i = 0; i < o.runs; ++i) {
    PtyChild child(o, {});
    if (!child.ok()) return;
    const int64_t first = child.ReadFor(5000, kFrameOpening);
    if (first >= 0) ms.push_back(static_cast<double>(first) / 1e6);
    child.End();
  }
  std::printf(
      "start-up to the first frame (100x60 pty, %zu runs): median %.1f ms, fastest %.1f "
      "ms, slowest %.1f ms\n",
      ms.size(), Median(ms), ms.empty() ? 0 : *std::min_element(ms.begin(), ms.end()),
      ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()));
  std::printf("= startup_first_frame | %.1f ms | %.1f ms fastest | %.2f\n", Median(ms),
              ms.empty() ? 0 : *std::min_element(ms.begin(), ms.end()),
              ms.empty() ? 0 : Median(ms) / *std::min_element(ms.begin(), ms.end()));
}

void MenuInTerminal(const Options& o, double& peak_mb) {
  PtyChild child(o, {});
  if (!child.ok()) return;
  child.ReadFor(2000);  // the intro's raster bars
  child.Type(" ");
  child.ReadFor(2500);  // the fades, and the main menu begins
  // What the menu's CPU and wake-ups are held against.
  const FrameSleeper sleeper;
  const pid_t reference = sleeper.pid();
  const int64_t cpu0 = ProcessRunNs(child.pid());
  const int64_t wakes0 = ProcessWakeUps(child.pid());
  const int64_t ref_cpu0 = ProcessRunNs(reference);
  const int64_t ref_wakes0 = ProcessWakeUps(reference);
  const int64_t sound_wakes0 = SoundThreadWakeUps(child.pid());
  const int64_t wall0 = WallNs();
  child.ReadFor(o.menu_seconds * 1000);
  const int64_t cpu = ProcessRunNs(child.pid()) - cpu0;
  const int64_t wakes = ProcessWakeUps(child.pid()) - wakes0;
  const int64_t ref_cpu = ProcessRunNs(reference) - ref_cpu0;
  const int64_t ref_wakes = ProcessWakeUps(reference) - ref_wakes0;
  const int64_t sound_wakes = SoundThreadWakeUps(child.pid());
  const int64_t wall = WallNs() - wall0;
  const rusage usage = child.End();
  peak_mb = static_cast<double>(usage.ru_maxrss) / 1024.0;
  const double seconds = static_cast<double>(wall) / 1e9;
  const double percent = 100.0 * static_cast<double>(cpu) / static_cast<double>(wall);
  const double ref_percent = 100.0 * static_cast<double>(ref_cpu) / static_cast<double>(wall);
  const double per_s = static_cast<double>(wakes) / seconds;
  const double ref_per_s = static_cast<double>(ref_wakes) / seconds;
  std::printf(
      "main menu waiting, whole process (all threads, SDL sound output): %.2f%% of one "
      "core over %.1f s; a process waking 70 times a second: %.3f%%\n",
      percent, seconds, ref_percent);
  std::printf("= cpu_menu_process | %.2f %%core | 2 %%core target | %.2f\n", percent,
              percent / 2.0);
  std::printf("= cpu_menu_process_vs_frame_sleeper | %.2f %%core | %.3f %%core | %.1f\n", percent,
              ref_percent, ref_percent > 0 ? percent / ref_percent : 0.0);
  std::printf(
      "wake-ups per second in the menu, all threads: %.1f; a process waking once a frame: "
      "%.1f\n",
      per_s, ref_per_s);
  std::printf("= wakeups_menu_process | %.1f /s | %.1f /s once a frame | %.2f\n", per_s, ref_per_s,
              ref_per_s > 0 ? per_s / ref_per_s : 0.0);
  PrintSoundThread(sound_wakes0, sound_wakes, seconds);
}

// Runs the headless tour once; returns wall ns and fills the report's emulated ms and usage.
int64_t HeadlessTour(const Options& o, const std::string& report, int64_t& emulated_ms,
                     rusage& usage) {
  const std::string keys = fs::absolute(o.keys).string();
  const int64_t start = WallNs();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(o.issue.c_str()) != 0) ::_exit(127);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execl(o.program.c_str(), o.program.c_str(), "--headless", "--keys", keys.c_str(), "--report",
            report.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::wait4(pid, &status, 0, &usage);
  const int64_t wall = WallNs() - start;
  std::ifstream in(report);
  std::stringstream text;
  text << in.rdbuf();
  const std::string s = text.str();
  const std::size_t at = s.find("\"emulated_ms\"");
  emulated_ms =
      at == std::string::npos ? 0 : std::strtoll(s.c_str() + s.find(':', at) + 1, nullptr, 10);
  return wall;
}

}  // namespace

// A count given on the command line, at least 1; 0 when it is not a whole number.
int CountArg(const char* text) {
  char* end = nullptr;
  const long count = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || count > 1'000'000) return 0;
  return static_cast<int>(std::max(1L, count));
}

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string arg = argv[i];
    if (arg == "--program") o.program = argv[i + 1];
    if (arg == "--issue") o.issue = argv[i + 1];
    if (arg == "--keys") o.keys = argv[i + 1];
    if (arg == "--runs") o.runs = CountArg(argv[i + 1]);
    if (arg == "--menu-seconds") o.menu_seconds = CountArg(argv[i + 1]);
  }
  if (o.runs == 0 || o.menu_seconds == 0) {
    std::fprintf(stderr, "process_bench: --runs and --menu-seconds take a whole number\n");
    return 2;
  }
  o.program = fs::absolute(o.program).string();
  if (!fs::exists(o.program) || !fs::exists(fs::path(o.issue) / "VORTZINE.DAT") ||
      !fs::exists(o.keys)) {
    std::fprintf(stderr, "process_bench: need the program, a built issue and the tour script\n");
    return 2;
  }
  ::signal(SIGPIPE, SIG_IGN);

  StartUp(o);
  double terminal_peak_mb = 0;
  MenuInTerminal(o, terminal_peak_mb);

  const std::string report =
      (fs::temp_directory_path() / ("vz-bench-report-" + std::to_string(::getpid()) + ".json"))
          .string();
  double best_speed = 0;
  int64_t best_wall = 0, emulated_ms = 0;
  double headless_peak_mb = 0, cpu_s = 0;
  for (int i = 0; i < std::max(1, o.runs / 2); ++i) {
    rusage usage{};
    int64_t emulated = 0;
    const int64_t wall = HeadlessTour(o, report, emulated, usage);
    const double speed = static_cast<double>(emulated) * 1e6 / static_cast<double>(wall);
    headless_peak_mb = std::max(headless_peak_mb, static_cast<double>(usage.ru_maxrss) / 1024.0);
    if (speed > best_speed) {
      best_speed = speed;
      best_wall = wall;
      emulated_ms = emulated;
      cpu_s = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
              static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
  }
  std::remove(report.c_str());
  std::printf(
      "headless tour: %.1f s emulated in %.3f s wall (%.2f s CPU): %.0f emulated s per "
      "wall s\n",
      static_cast<double>(emulated_ms) / 1e3, static_cast<double>(best_wall) / 1e9, cpu_s,
      best_speed);
  std::printf("peak memory (max RSS): terminal %.1f MB, headless tour %.1f MB\n", terminal_peak_mb,
              headless_peak_mb);
  std::printf("= headless_speed | %.0f x real time | %.1f s emulated in %.3f s | %.0f\n",
              best_speed, static_cast<double>(emulated_ms) / 1e3,
              static_cast<double>(best_wall) / 1e9, best_speed);
  std::printf("= peak_rss | %.1f MB terminal | %.1f MB headless | %.2f\n", terminal_peak_mb,
              headless_peak_mb, headless_peak_mb > 0 ? terminal_peak_mb / headless_peak_mb : 0.0);
  return 0;
}
