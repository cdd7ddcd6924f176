// window_bench: the vortzine program in its window on a virtual X server (Xvfb, as on a desktop
// in a virtual machine or a remote X session: no GPU), run as a reader would run it.
//
//   window_bench [--program PATH] [--issue DIR] [--seconds N] [--size WxH]
//
// It starts Xvfb (1280x1024 by default), then `vortzine --window` from the issue directory with
// the sound going to SDL's dummy driver (the music is still mixed), and reads the CPU time of
// the program's process (every thread, from the scheduler's statistics) over N seconds of the
// intro's raster bars and of the main menu with its marquee; the X server's own CPU beside it,
// and ten processes that wake once a frame and do nothing, over the same seconds, whose median
// the program's CPU is given against as well.
// Lines that start with "= " are the summary scripts/bench collects.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "process_run_time.h"
#include "reference_work.h"

namespace {

// The build names the program and its issue directory.
struct Options {
  std::string program = VORTZINE_BENCH_PROGRAM;
  std::string issue = VORTZINE_BENCH_ISSUE_DIR;
  int seconds = 5;
  std::string size = "1280x1024";
};

bool OnPath(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// The share of one core three processes used over the given wall time.
struct Usage {
  double program = 0;
  double server = 0;
  double reference = 0;  // a process that wakes once a frame (the median of ten)
};

Usage Measure(pid_t program, pid_t server, int seconds) {
  vz::bench::FrameSleepers<10> sleepers;
  const int64_t p0 = vz::bench::ProcessRunNs(program), s0 = vz::bench::ProcessRunNs(server);
  sleepers.Start(vz::bench::ProcessRunNs);
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const int64_t p1 = vz::bench::ProcessRunNs(program), s1 = vz::bench::ProcessRunNs(server);
  const double reference = sleepers.PercentOfCore(vz::bench::ProcessRunNs);
  const double wall_ns =
      std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  return Usage{100.0 * static_cast<double>(p1 - p0) / wall_ns,
               100.0 * static_cast<double>(s1 - s0) / wall_ns, reference};
}

pid_t Spawn(const std::vector<std::string>& argv, const std::string& directory, int stdout_fd) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (!directory.empty() && ::chdir(directory.c_str()) != 0) ::_exit(126);
    const int null_fd = ::open("/dev/null", O_WRONLY);
    ::dup2(stdout_fd >= 0 ? stdout_fd : null_fd, 1);
    ::dup2(null_fd, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  return pid;
}

bool Xdotool(const std::string& display, const std::string& arguments) {
  const std::string command =
      "DISPLAY=" + display + " timeout 20 xdotool " + arguments + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--program") o.program = argv[++i];
    if (arg == "--issue") o.issue = argv[++i];
    if (arg == "--seconds") o.seconds = std::stoi(argv[++i]);
    if (arg == "--size") o.size = argv[++i];
  }
  if (!OnPath("Xvfb") || !OnPath("xdotool")) {
    std::printf(
        "window_bench: needs Xvfb and xdotool (scripts/setup-debian --test installs them)\n");
    return 0;
  }

  // The X server picks its own display and says which.
  int fds[2];
  if (::pipe(fds) != 0) return 1;
  const pid_t server = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                              o.size + "x24", "-nolisten", "tcp"},
                             "", -1);
  ::close(fds[1]);
  std::string number;
  for (char c = 0; ::read(fds[0], &c, 1) == 1 && c != '\n';) number += c;
  ::close(fds[0]);
  if (number.empty()) {
    std::printf("window_bench: Xvfb did not start\n");
    return 1;
  }
  const std::string display = ":" + number;
  ::setenv("DISPLAY", display.c_str(), 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  ::unsetenv("WAYLAND_DISPLAY");

  const pid_t program = Spawn({o.program, "--window"}, o.issue, -1);
  const bool up =
      Xdotool(display, "search --sync --onlyvisible --name Vortzine windowfocus --sync %1");
  int status = 0;
  if (!up) {
    std::printf("window_bench: the window did not come up\n");
  } else {
    // The intro: the flash in is over after a second; then the raster bars run.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const Usage intro = Measure(program, server, o.seconds);
    // A key ends the bars; two fades later the main menu's marquee runs.
    Xdotool(display, "search --name Vortzine windowfocus --sync %1 key space");
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    const Usage menu = Measure(program, server, o.seconds);
    Xdotool(display, "search --name Vortzine windowfocus --sync %1 key ctrl+c");

    std::printf("X server %s, window as it opens there; %d s of each scene\n", o.size.c_str(),
                o.seconds);
    std::printf("%-28s %14s %14s %16s\n", "scene", "program_%core", "X server_%core",
                "frame sleeper_%core");
    std::printf("%-28s %14.2f %14.2f %16.3f\n", "intro (raster bars)", intro.program, intro.server,
                intro.reference);
    std::printf("%-28s %14.2f %14.2f %16.3f\n", "main menu (marquee)", menu.program, menu.server,
                menu.reference);
    std::printf(
        "targets: main menu at most 3%% of one core: %.2f%% (%s); intro at most 10%%: "
        "%.2f%% (%s)\n",
        menu.program, menu.program <= 3.0 ? "met" : "MISSED", intro.program,
        intro.program <= 10.0 ? "met" : "MISSED");
    std::printf("= window_cpu_menu (X %s) | %.2f %%core | 3 %%core target | %.2f\n", o.size.c_str(),
                menu.program, menu.program / 3.0);
    std::printf("= window_cpu_intro (X %s) | %.2f %%core | 10 %%core target | %.2f\n",
                o.size.c_str(), intro.program, intro.program / 10.0);
    std::printf(
        "= window_cpu_menu_vs_frame_sleeper (X %s) | %.2f %%core | %.3f %%core a process "
        "waking 70 times a second | %.1f\n",
        o.size.c_str(), menu.program, menu.reference,
        vz::bench::RatioTo(menu.program, menu.reference));
    std::printf(
        "= window_cpu_intro_vs_frame_sleeper (X %s) | %.2f %%core | %.3f %%core a process "
        "waking 70 times a second | %.1f\n",
        o.size.c_str(), intro.program, intro.reference,
        vz::bench::RatioTo(intro.program, intro.reference));
    std::printf("= window_x_server_cpu_menu (X %s) | %.2f %%core | program %.2f %%core | %.2f\n",
                o.size.c_str(), menu.server, menu.program,
                menu.program > 0 ? menu.server / menu.program : 0.0);
  }
  for (int i = 0; i < 100 && ::waitpid(program, &status, WNOHANG) == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ::kill(program, SIGKILL);
  ::waitpid(program, &status, 0);
  ::kill(server, SIGTERM);
  ::waitpid(server, &status, 0);
  return up ? 0 : 1;
}
