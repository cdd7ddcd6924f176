// terminal_bench: runs the magazine on a real clock in a pseudo-terminal and prints, for each
// scene, the host CPU per second of emulated time, the bytes written per frame, and the bytes a
// full redraw of every frame would have taken. Also the cost of one frame with raster bars.
//
//   terminal_bench [--colors=truecolor|256] [--seconds N]
#include <pty.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/machine.h"
#include "platform/music/null_audio_sink.h"
#include "platform/program_end.h"
#include "platform/terminal/cell_writer.h"
#include "platform/terminal/terminal_front_end.h"
#include "shell/program.h"

namespace {

namespace fs = std::filesystem;

int64_t ThreadCpuNs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

// A scene: how long it is watched and the key that leads into it ("" for none).
struct Scene {
  const char* name;
  std::string key_before;
  int64_t duration_ms;
};

struct SceneFigures {
  int64_t emulated_ns = 0;
  int64_t cpu_ns = 0;
  uint64_t frames = 0;
  uint64_t drawn = 0;
  uint64_t skipped = 0;
  uint64_t bytes = 0;
  uint64_t full_redraw_bytes = 0;
};

// Passes everything to the terminal front end and keeps the figures of each scene.
class BenchFrontEnd : public vz::FrontEnd {
 public:
  BenchFrontEnd(vz::TerminalFrontEnd& inner, int master_fd, std::vector<Scene> scenes)
      : inner_(inner),
        master_fd_(master_fd),
        scenes_(std::move(scenes)),
        figures_(scenes_.size()),
        redraw_writer_(inner.depth()) {}

  void OnFrame(vz::Machine& machine, const vz::Frame& frame) override {
    if (!started_) StartScene(machine, 0);
    inner_.OnFrame(machine, frame);
    // What a writer without memory would send for this frame; its own CPU is left out.
    const int64_t before = ThreadCpuNs();
    vz::ResolveFrame(frame, inner_.depth(), screen_);
    redraw_writer_.Invalidate();
    redraw_bytes_.clear();
    redraw_writer_.Render(screen_, redraw_bytes_);
    figures_[scene_].full_redraw_bytes += redraw_bytes_.size();
    left_out_cpu_ns_ += ThreadCpuNs() - before;
    if (machine.NowNs() - scene_start_ns_ >= scenes_[scene_].duration_ms * 1'000'000) {
      EndScene(machine);
      if (scene_ + 1 < scenes_.size()) {
        StartScene(machine, scene_ + 1);
      } else {
        machine.RequestEnd(0);
      }
    }
  }
  void OnKeyRequest(vz::Machine& machine) override { inner_.OnKeyRequest(machine); }
  bool CanShow50Lines() const override { return inner_.CanShow50Lines(); }

  const std::vector<SceneFigures>& figures() const { return figures_; }

 private:
  void StartScene(vz::Machine& machine, std::size_t n) {
    started_ = true;
    scene_ = n;
    const std::string& key = scenes_[n].key_before;
    // The key goes in as a person would type it, through the terminal.
    if (!key.empty()) [[maybe_unused]]
      auto w = ::write(master_fd_, key.data(), key.size());
    scene_start_ns_ = machine.NowNs();
    scene_start_cpu_ns_ = ThreadCpuNs();
    left_out_cpu_ns_ = 0;
    const vz::TerminalStats& s = inner_.stats();
    start_stats_ = s;
  }
  void EndScene(vz::Machine& machine) {
    SceneFigures& f = figures_[scene_];
    const vz::TerminalStats& s = inner_.stats();
    f.emulated_ns = machine.NowNs() - scene_start_ns_;
    f.cpu_ns = ThreadCpuNs() - scene_start_cpu_ns_ - left_out_cpu_ns_;
    f.frames = s.frames - start_stats_.frames;
    f.drawn = s.frames_drawn - start_stats_.frames_drawn;
    f.skipped = s.frames_skipped - start_stats_.frames_skipped;
    f.bytes = s.bytes_written - start_stats_.bytes_written;
  }

  vz::TerminalFrontEnd& inner_;
  int master_fd_;
  std::vector<Scene> scenes_;
  std::vector<SceneFigures> figures_;
  vz::CellWriter redraw_writer_;
  vz::TermScreen screen_;
  std::string redraw_bytes_;
  bool started_ = false;
  std::size_t scene_ = 0;
  int64_t scene_start_ns_ = 0;
  int64_t scene_start_cpu_ns_ = 0;
  int64_t left_out_cpu_ns_ = 0;
  vz::TerminalStats start_stats_;
};

// One frame with a raster bar on every scanline of the top half, over a screen of text.
void RasterFrameCost(vz::ColourDepth depth) {
  vz::Frame frame;
  frame.dac_at_start = vz::DefaultVgaDac();
  for (int i = 0; i < vz::kTextScreenBytes; i += 2) {
    frame.cells[i] = static_cast<uint8_t>(i % 7 == 0 ? ' ' : i % 5 == 0 ? 0xDB : 'a' + i % 26);
    frame.cells[i + 1] = static_cast<uint8_t>(0x10 + i % 15);
  }
  for (uint16_t line = 0; line < 200; ++line) {
    frame.dac_writes.push_back(vz::DacWrite{
        line, 0,
        vz::Rgb6{static_cast<uint8_t>(line % 64), 0, static_cast<uint8_t>(63 - line % 64)}});
  }
  vz::TermScreen screen;
  vz::CellWriter writer(depth);
  std::string out;
  constexpr int kRounds = 2000;
  std::size_t bytes = 0;
  const int64_t start = ThreadCpuNs();
  for (int i = 0; i < kRounds; ++i) {
    frame.dac_writes[0].colour.r = static_cast<uint8_t>(i % 64);  // something changes each time
    vz::ResolveFrame(frame, depth, screen);
    if (i % 2 == 0) writer.Invalidate();
    out.clear();
    writer.Render(screen, out);
    bytes += out.size();
  }
  const double us = static_cast<double>(ThreadCpuNs() - start) / kRounds / 1000.0;
  std::printf(
      "raster frame (200 palette writes, resolve + render, full and by difference "
      "alternately): %.1f us CPU, %.0f bytes on average\n",
      us, static_cast<double>(bytes) / kRounds);
}

}  // namespace

int main(int argc, char** argv) {
  vz::ColourChoice colours = vz::ColourChoice::kTrueColour;
  int64_t seconds = 5;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--colors=256") colours = vz::ColourChoice::k256;
    if (arg == "--seconds" && i + 1 < argc) seconds = std::stoll(argv[++i]);
  }
  const vz::ColourDepth depth =
      colours == vz::ColourChoice::k256 ? vz::ColourDepth::k256 : vz::ColourDepth::kTrueColour;

  const fs::path dir = fs::temp_directory_path() / ("vz-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "MAGMUSIC.0").put('\0');
  fs::current_path(dir);

  int master = -1, slave = -1;
  winsize size{};
  size.ws_col = 100;
  size.ws_row = 30;
  if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
    std::perror("openpty");
    return 1;
  }
  // Somebody reading the terminal as fast as it can: counts what arrives.
  std::atomic<bool> done{false};
  std::atomic<uint64_t> received{0};
  std::thread reader([&] {
    char buffer[65536];
    while (!done) {
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      received += static_cast<uint64_t>(n);
    }
  });

  const std::vector<Scene> scenes = {
      {"intro (raster bars)", "", seconds * 1000},
      // The key ends the bars; fade out, backdrop, fade in: 128 frames.
      {"fades to the backdrop", " ", 1830},
      {"menu backdrop (waiting)", "", seconds * 1000},
  };
  std::vector<SceneFigures> figures;
  {
    vz::TerminalFrontEnd terminal(vz::TerminalOptions{slave, slave, colours});
    BenchFrontEnd bench(terminal, master, scenes);
    vz::Machine pc(bench, vz::MachineOptions{vz::ClockKind::kReal, bench.CanShow50Lines()});
    vz::NullAudioSink sink(pc);  // the music is mixed as in a real run, and heard by nobody
    try {
      vz::Program program(pc, sink);
      program.Run();
    } catch (const vz::ProgramEnd&) {
    }
    terminal.Finish(pc.SnapshotFrame(), pc.dac());
    figures = bench.figures();
  }
  done = true;
  ::close(slave);
  ::close(master);
  reader.join();
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(dir);

  std::printf("colours: %s; terminal 100x30; %lld s of each scene on a real clock\n",
              depth == vz::ColourDepth::kTrueColour ? "24-bit" : "256",
              static_cast<long long>(seconds));
  std::printf("%-28s %10s %9s %7s %6s %8s %12s %14s %9s\n", "scene", "emulated_s", "cpu_%core",
              "frames", "drawn", "skipped", "bytes/frame", "redraw_b/frame", "ratio");
  for (std::size_t i = 0; i < scenes.size(); ++i) {
    const SceneFigures& f = figures[i];
    const double frames = f.frames ? static_cast<double>(f.frames) : 1.0;
    const double per_frame = static_cast<double>(f.bytes) / frames;
    const double redraw = static_cast<double>(f.full_redraw_bytes) / frames;
    std::printf("%-28s %10.2f %9.2f %7llu %6llu %8llu %12.1f %14.0f %9.5f\n", scenes[i].name,
                static_cast<double>(f.emulated_ns) / 1e9,
                f.emulated_ns
                    ? 100.0 * static_cast<double>(f.cpu_ns) / static_cast<double>(f.emulated_ns)
                    : 0.0,
                static_cast<unsigned long long>(f.frames), static_cast<unsigned long long>(f.drawn),
                static_cast<unsigned long long>(f.skipped), per_frame, redraw,
                redraw > 0 ? per_frame / redraw : 0.0);
  }
  std::printf("target: at most 2%% of one core while waiting\n");
  RasterFrameCost(depth);
  return 0;
}
