// terminal_bench: runs the magazine on a real clock in a pseudo-terminal, driven by keys typed
// into the terminal, and prints for each scene the host CPU per second of emulated time, the
// bytes written per frame and the bytes a full redraw of every frame would have taken; for the
// main menu also the bytes per marquee step against one full redraw of the screen, while the
// marquee's line fills and once it is full. Then the pacing of fades and marquee steps in real
// time against emulated time, how late frames larger than one write reach the terminal, and the
// cost of one frame with raster bars.
//
//   terminal_bench [--issue DIR] [--colors=truecolor|256] [--seconds N] [--rows N]
//
// The scenes walk the issue: intro, the fades to the main menu, the main menu with its marquee
// (first while the text fills the line, then with the line full), a section opening (the box
// growing, the titles shimmering), the section menu waiting, an article opening, the reader
// scrolling and waiting, back to the section, and the slideshow (in 50-line mode when the terminal
// has 50 rows or more; the default is 100x60). Lines that start with "= " are the summary
// scripts/bench collects.
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "display/palette.h"
#include "display/screen_images.h"
#include "host/audio/null_audio_sink.h"
#include "host/terminal/cell_writer.h"
#include "host/terminal/terminal_front_end.h"
#include "machine/beam.h"
#include "machine/machine.h"
#include "machine/program_end.h"
#include "reference_work.h"
#include "shell/menu_texts.h"
#include "shell/program.h"

#ifndef VORTZINE_BENCH_ISSUE_DIR
#define VORTZINE_BENCH_ISSUE_DIR "issue"
#endif

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kRight = "\x1b[C";
constexpr std::string_view kDown = "\x1b[B";
constexpr std::string_view kUp = "\x1b[A";

int64_t ThreadCpuNs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

int64_t WallNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A scene: what is typed as it begins, how long it is watched in emulated time, and keys typed
// one every repeat_ms in turn (none if repeat_ms is 0).
// When each frame drawn into the terminal was published (wall and emulated time), and when the
// far end of the terminal had the whole of it: the end of its synchronized update.
struct DrawnFrames {
  std::vector<int64_t> published_wall_ns;
  std::vector<int64_t> emulated_ns;
  std::mutex mutex;  // guards arrived_wall_ns, which the reading thread fills
  std::vector<int64_t> arrived_wall_ns;

  void Published(const vz::TerminalFrontEnd& terminal, uint64_t drawn_before, int64_t wall_ns,
                 const vz::Frame& frame) {
    if (terminal.stats().frames_drawn == drawn_before) return;
    published_wall_ns.push_back(wall_ns);
    emulated_ns.push_back(frame.time_ns);
  }
  // After a front end has given the terminal back: its reset also ends an update, which is no
  // frame of its own.
  void DropTheEndsUpdate() {
    Arrivals();
    std::lock_guard<std::mutex> lock(mutex);
    if (arrived_wall_ns.size() > published_wall_ns.size()) {
      arrived_wall_ns.resize(published_wall_ns.size());
    }
  }
  // Waits until the terminal has had every frame drawn so far (or a second has passed).
  std::vector<int64_t> Arrivals() {
    for (int i = 0; i < 100; ++i) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (arrived_wall_ns.size() >= published_wall_ns.size()) return arrived_wall_ns;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::lock_guard<std::mutex> lock(mutex);
    return arrived_wall_ns;
  }
};

struct Scene {
  const char* name = "";
  std::string keys_before;
  int64_t duration_ms = 0;
  std::vector<std::string> repeat_keys = {};
  int64_t repeat_ms = 0;
};

struct SceneFigures {
  int64_t emulated_ns = 0;
  int64_t cpu_ns = 0;
  uint64_t frames = 0;
  uint64_t drawn = 0;
  uint64_t skipped = 0;
  uint64_t bytes = 0;
  uint64_t full_redraw_bytes = 0;
  uint64_t marquee_steps = 0;  // frames in which the bottom line's columns 1-79 changed
  // From the first frame of the intro's raster bars to the scene's end.
  int64_t rasters_from_ns = -1;
  uint64_t rasters_from_bytes = 0;
  int64_t rasters_ns = 0;
  uint64_t rasters_bytes = 0;
};

// Whether columns 1-79 of row 25 differ between two frames (a marquee step, in the main menu).
bool MarqueeLineMoved(const vz::Frame& a, const vz::Frame& b) {
  const int from = vz::Frame::Offset(1, 25);
  return std::memcmp(a.cells.data() + from, b.cells.data() + from, 79 * 2) != 0;
}

// Passes everything to the terminal front end, types each scene's keys into the terminal, and
// keeps the figures of each scene.
class SceneFrontEnd : public vz::FrontEnd {
 public:
  SceneFrontEnd(vz::TerminalFrontEnd& inner, int master_fd, std::vector<Scene> scenes,
                DrawnFrames& drawn)
      : inner_(inner),
        drawn_(drawn),
        master_fd_(master_fd),
        scenes_(std::move(scenes)),
        figures_(scenes_.size()),
        redraw_writer_(inner.depth()) {}

  void OnFrame(vz::Machine& machine, const vz::Frame& frame) override {
    if (!started_) StartScene(machine, 0);
    const uint64_t drawn_before = inner_.stats().frames_drawn;
    if (figures_[scene_].rasters_from_ns < 0 && vz::RasterBarsRun(frame)) {
      figures_[scene_].rasters_from_ns = machine.NowNs();
      figures_[scene_].rasters_from_bytes = inner_.stats().bytes_written;
    }
    const int64_t published = WallNs();
    inner_.OnFrame(machine, frame);
    drawn_.Published(inner_, drawn_before, published, frame);
    // What a writer without memory would send for this frame; its own CPU is left out.
    const int64_t before = ThreadCpuNs();
    SceneFigures& f = figures_[scene_];
    vz::ResolveFrame(frame, inner_.depth(), screen_);
    redraw_writer_.Invalidate();
    redraw_bytes_.clear();
    redraw_writer_.Render(screen_, redraw_bytes_);
    f.full_redraw_bytes += redraw_bytes_.size();
    if (frame.rows == last_.rows && MarqueeLineMoved(frame, last_)) ++f.marquee_steps;
    last_.cells = frame.cells;
    last_.rows = frame.rows;
    left_out_cpu_ns_ += ThreadCpuNs() - before;

    const Scene& s = scenes_[scene_];
    if (s.repeat_ms > 0 && machine.NowNs() - last_typed_ns_ >= s.repeat_ms * 1'000'000) {
      Type(s.repeat_keys[typed_++ % s.repeat_keys.size()]);
      last_typed_ns_ = machine.NowNs();
    }
    if (machine.NowNs() - scene_start_ns_ >= s.duration_ms * 1'000'000) {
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
  // Keys go in as a person would type them, through the terminal.
  void Type(const std::string& keys) {
    if (!keys.empty()) [[maybe_unused]]
      auto w = ::write(master_fd_, keys.data(), keys.size());
  }
  void StartScene(vz::Machine& machine, std::size_t n) {
    started_ = true;
    scene_ = n;
    Type(scenes_[n].keys_before);
    scene_start_ns_ = machine.NowNs();
    last_typed_ns_ = scene_start_ns_;
    typed_ = 0;
    scene_start_cpu_ns_ = ThreadCpuNs();
    left_out_cpu_ns_ = 0;
    start_stats_ = inner_.stats();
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
    if (f.rasters_from_ns >= 0) {
      f.rasters_ns = machine.NowNs() - f.rasters_from_ns;
      f.rasters_bytes = s.bytes_written - f.rasters_from_bytes;
    }
  }

  vz::TerminalFrontEnd& inner_;
  DrawnFrames& drawn_;
  int master_fd_ = -1;
  std::vector<Scene> scenes_;
  std::vector<SceneFigures> figures_;
  vz::CellWriter redraw_writer_;
  vz::TermScreen screen_;
  std::string redraw_bytes_;
  vz::Frame last_;
  bool started_ = false;
  std::size_t scene_ = 0;
  int64_t scene_start_ns_ = 0;
  int64_t last_typed_ns_ = 0;
  std::size_t typed_ = 0;
  int64_t scene_start_cpu_ns_ = 0;
  int64_t left_out_cpu_ns_ = 0;
  vz::TerminalStats start_stats_;
};

// Passes everything to the terminal front end; counts marquee steps (the marquee looks for a
// key once a step, after moving the line) and, once `steps_wanted` have been made, puts a key in
// the BIOS buffer so that the marquee returns.
class PacingFrontEnd : public vz::FrontEnd {
 public:
  PacingFrontEnd(vz::TerminalFrontEnd& inner, DrawnFrames& drawn) : inner_(inner), drawn_(drawn) {}
  void OnFrame(vz::Machine& machine, const vz::Frame& frame) override {
    const uint64_t drawn_before = inner_.stats().frames_drawn;
    const int64_t published = WallNs();
    inner_.OnFrame(machine, frame);
    drawn_.Published(inner_, drawn_before, published, frame);
    // When a frame that shows something new reaches the terminal, against when it is due: the
    // spread is the jitter the eye could see. (Frames crossed inside one DelayMs are published
    // together before the machine sleeps; the ones that change nothing do not count.)
    const vz::Dac dac = frame.DacAtEnd();
    if (frame.cells != shown_cells_ || dac != shown_dac_) {
      shown_cells_ = frame.cells;
      shown_dac_ = dac;
      const int64_t offset = WallNs() - frame.time_ns;
      earliest_ns = std::min(earliest_ns, offset);
      latest_ns = std::max(latest_ns, offset);
    }
  }
  void OnKeyRequest(vz::Machine& machine) override {
    inner_.OnKeyRequest(machine);
    const uint8_t* line = machine.TextScreen() + vz::Frame::Offset(1, 25);
    if (std::memcmp(line, last_line_.data(), last_line_.size()) != 0) {
      std::memcpy(last_line_.data(), line, last_line_.size());
      ++steps_seen;
    }
    if (steps_wanted > 0 && steps_seen >= steps_wanted) {
      machine.PushKey(vz::CharKey(' '));
      steps_wanted = 0;
    }
  }
  bool CanShow50Lines() const override { return inner_.CanShow50Lines(); }

  uint64_t steps_seen = 0;
  uint64_t steps_wanted = 0;
  int64_t earliest_ns = INT64_MAX;
  int64_t latest_ns = INT64_MIN;

 private:
  vz::TerminalFrontEnd& inner_;
  DrawnFrames& drawn_;
  std::array<uint8_t, 79 * 2> last_line_{};
  std::array<uint8_t, vz::kTextScreenBytes> shown_cells_{};
  vz::Dac shown_dac_{};
};

struct Timing {
  int64_t wall_ns = 0;
  int64_t emulated_ns = 0;
  int64_t frame_jitter_ns = 0;  // how far apart the lateness of the changing frames spreads
  std::size_t first_drawn = 0;  // the frames drawn meanwhile, in DrawnFrames
  std::size_t end_drawn = 0;
};

template <typename Work>
Timing Time(vz::Machine& pc, PacingFrontEnd& watcher, DrawnFrames& drawn, Work work) {
  const int64_t wall = WallNs();
  const int64_t emulated = pc.NowNs();
  watcher.earliest_ns = INT64_MAX;
  watcher.latest_ns = INT64_MIN;
  const std::size_t first = drawn.published_wall_ns.size();
  work();
  return Timing{WallNs() - wall, pc.NowNs() - emulated, watcher.latest_ns - watcher.earliest_ns,
                first, drawn.published_wall_ns.size()};
}

// How long the fades took as the terminal received them: from the moment its first frame was
// whole at the far end to the moment its last one was, against the emulated time between the
// two frames. A fade whose frames arrive a frame late at one end or the other is a frame off.
void PrintFadesAtTheTerminal(const std::vector<Timing>& fades, DrawnFrames& drawn) {
  const std::vector<int64_t> arrived = drawn.Arrivals();
  double sum_ms = 0, worst_ms = 0;
  int frame_off = 0, counted = 0;
  for (const Timing& t : fades) {
    if (t.end_drawn <= t.first_drawn || t.end_drawn > arrived.size()) continue;
    const std::size_t a = t.first_drawn, b = t.end_drawn - 1;
    const int64_t at_terminal = arrived[b] - arrived[a];
    const int64_t emulated = drawn.emulated_ns[b] - drawn.emulated_ns[a];
    const double error_ms = static_cast<double>(at_terminal - emulated) / 1e6;
    sum_ms += error_ms;
    if (std::abs(error_ms) > std::abs(worst_ms)) worst_ms = error_ms;
    if (std::abs(at_terminal - emulated) >= vz::kFrameNs / 2) ++frame_off;
    ++counted;
  }
  const double mean_ms = counted ? sum_ms / counted : 0;
  std::printf(
      "fades at the terminal: %d fades, length error mean %+.2f ms, worst %+.2f ms; %d of them "
      "a frame or more off\n",
      counted, mean_ms, worst_ms, frame_off);
  std::printf("= fade_at_terminal | %+.2f ms mean, worst %+.2f ms | %d of %d a frame off | %.3f\n",
              mean_ms, worst_ms, frame_off, counted,
              counted ? static_cast<double>(frame_off) / counted : 0.0);
}

// Frames that were whole at the far end only after the next frame was due.
void PrintLateFrames(const char* key, DrawnFrames& drawn, std::size_t from, std::size_t to) {
  const std::vector<int64_t> arrived = drawn.Arrivals();
  to = std::min(to, arrived.size());
  std::size_t late = 0;
  for (std::size_t k = from; k < to; ++k) {
    if (arrived[k] - drawn.published_wall_ns[k] > vz::kFrameNs) ++late;
  }
  const double share = to > from ? static_cast<double>(late) / static_cast<double>(to - from) : 0;
  std::printf("%s: %zu of %zu frames drawn were whole at the terminal only a frame late\n", key,
              late, to - from);
  std::printf("= %s | %.1f%% late | %zu frames drawn | %.4f\n", key, 100.0 * share, to - from,
              share);
}

void PrintPacing(const char* what, const char* key, const std::vector<Timing>& runs) {
  double worst_ms = 0, sum_ms = 0, sum_emulated_ms = 0, sum_wall_ms = 0, jitter_ms = 0;
  for (const Timing& t : runs) {
    jitter_ms = std::max(jitter_ms, static_cast<double>(t.frame_jitter_ns) / 1e6);
    const double error_ms = static_cast<double>(t.wall_ns - t.emulated_ns) / 1e6;
    sum_ms += error_ms;
    sum_wall_ms += static_cast<double>(t.wall_ns) / 1e6;
    sum_emulated_ms += static_cast<double>(t.emulated_ns) / 1e6;
    if (std::abs(error_ms) > std::abs(worst_ms)) worst_ms = error_ms;
  }
  const double n = static_cast<double>(runs.size());
  const double mean_ms = sum_ms / n;
  const double emulated_ms = sum_emulated_ms / n;
  std::printf(
      "%-20s runs %2zu  wall %8.1f ms  emulated %8.1f ms (%5.1f frames)  error mean "
      "%+6.2f ms (%+.3f%%), worst %+6.2f ms; frames reach the terminal within %.2f ms of "
      "each other's lateness\n",
      what, runs.size(), sum_wall_ms / n, emulated_ms,
      emulated_ms * 1e6 / static_cast<double>(vz::kFrameNs), mean_ms, 100.0 * mean_ms / emulated_ms,
      worst_ms, jitter_ms);
  std::printf(
      "= %s | %+.2f ms (%+.3f%%) of %.0f ms | worst %+.2f ms, frame jitter %.2f ms | "
      "%.4f\n",
      key, mean_ms, 100.0 * mean_ms / emulated_ms, emulated_ms, worst_ms, jitter_ms,
      sum_wall_ms / sum_emulated_ms);
}

// Fades and marquee steps on a real clock, drawn into the terminal: the wall time they take
// against the emulated time that passed (a fade is 64 frames; a marquee step waits 30 ms and
// then for the next retrace, 3 frames in all).
void Pacing(int slave, vz::ColourChoice colours, DrawnFrames& drawn) {
  vz::TerminalFrontEnd terminal(vz::TerminalOptions{slave, slave, colours});
  PacingFrontEnd watcher(terminal, drawn);
  vz::Machine pc(watcher, vz::MachineOptions{vz::ClockKind::kReal, watcher.CanShow50Lines()});
  vz::NullAudioSink sink(pc);
  std::vector<Timing> fades, marquees;
  try {
    vz::Program program(pc, sink);
    program.player().PlayerLoad(vz::MusicFileName("MAGMUSIC.0").c_str());
    program.player().PlayerInit(vz::kMusicRateHundredsHz, 5, 260, 0);
    program.player().PlayerStart();
    pc.HideCursor();
    vz::ShowImage(pc, vz::MenuBackdrop());
    for (int i = 0; i < 4; ++i) {
      fades.push_back(Time(pc, watcher, drawn, [&] { program.palette().FadeOut(0); }));
      fades.push_back(Time(pc, watcher, drawn, [&] { program.palette().FadeIn(0); }));
    }
    constexpr uint64_t kSteps = 50;
    for (int i = 0; i < 2; ++i) {
      pc.MoveCursor(1, 25);
      pc.ConsoleWrite(std::string(79, ' '));
      watcher.OnKeyRequest(pc);  // takes in the blank line
      watcher.steps_seen = 0;
      watcher.steps_wanted = kSteps;
      marquees.push_back(Time(pc, watcher, drawn, [&] {
        program.effects().Marquee(25, 1, 79, 14, 30, vz::MenuTexts[7]);
      }));
      pc.GetKey();
    }
  } catch (const vz::ProgramEnd&) {
  }
  terminal.Finish(pc.SnapshotFrame(), pc.dac());
  std::printf("pacing on a real clock, drawn into the terminal:\n");
  PrintPacing("fade (64 frames)", "pacing_fade", fades);
  PrintPacing("marquee, 50 steps", "pacing_marquee", marquees);
  PrintFadesAtTheTerminal(fades, drawn);
}

// Frames larger than the terminal takes in one write: every cell a new colour each frame, tens
// of kilobytes. How many the terminal was sent and how many were dropped, how many were whole at
// the far end only after the next one was due, and the worst lateness.
void LargeFrames(int slave, vz::ColourChoice colours, DrawnFrames& drawn) {
  drawn.DropTheEndsUpdate();
  vz::TerminalFrontEnd terminal(vz::TerminalOptions{slave, slave, colours});
  PacingFrontEnd watcher(terminal, drawn);
  vz::Machine pc(watcher, vz::MachineOptions{vz::ClockKind::kReal, true});
  const std::size_t first = drawn.published_wall_ns.size();
  constexpr int kFrames = 200;
  for (int n = 0; n < kFrames; ++n) {
    uint8_t* cells = pc.TextScreen();
    for (int i = 0; i < vz::kColumns * 25; ++i) {
      cells[i * 2] = 0xB1;  // ▒
      cells[i * 2 + 1] = static_cast<uint8_t>(1 + (n + i) % 15 + (((n + i / 3) % 7) << 4));
    }
    pc.Advance(vz::kFrameNs);
  }
  pc.Advance(10 * vz::kFrameNs);
  const std::size_t end = drawn.published_wall_ns.size();
  const std::vector<int64_t> arrived = drawn.Arrivals();
  const vz::TerminalStats stats = terminal.stats();
  terminal.Finish(pc.SnapshotFrame(), pc.dac());
  std::size_t late = 0;
  int64_t worst_ns = 0;
  for (std::size_t k = first; k < std::min(end, arrived.size()); ++k) {
    const int64_t lateness = arrived[k] - drawn.published_wall_ns[k];
    worst_ns = std::max(worst_ns, lateness);
    if (lateness > vz::kFrameNs) ++late;
  }
  const std::size_t sent = end - first;
  std::printf(
      "large frames (%.0f KB each): %llu published, %zu sent, %llu dropped; %zu whole at the "
      "terminal only a frame late, the worst %.2f ms after it was published\n",
      static_cast<double>(stats.bytes_written) / static_cast<double>(sent ? sent : 1) / 1024.0,
      static_cast<unsigned long long>(stats.frames), sent,
      static_cast<unsigned long long>(stats.frames_skipped), late,
      static_cast<double>(worst_ns) / 1e6);
  std::printf("= large_frames_late | %zu of %zu late, %llu dropped | worst %.2f ms | %.4f\n", late,
              sent, static_cast<unsigned long long>(stats.frames_skipped),
              static_cast<double>(worst_ns) / 1e6,
              sent ? static_cast<double>(late) / static_cast<double>(sent) : 0.0);
}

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

double Percent(int64_t part, int64_t whole) {
  return whole > 0 ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}

struct BenchOptions {
  vz::ColourChoice colours = vz::ColourChoice::kTrueColour;
  int64_t seconds = 5;
  int rows = 60;
  fs::path issue = VORTZINE_BENCH_ISSUE_DIR;
};

BenchOptions ParseOptions(int argc, char** argv) {
  BenchOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--colors=256") options.colours = vz::ColourChoice::k256;
    if (arg == "--seconds" && i + 1 < argc) options.seconds = std::stoll(argv[++i]);
    if (arg == "--rows" && i + 1 < argc) options.rows = std::stoi(argv[++i]);
    if (arg == "--issue" && i + 1 < argc) options.issue = argv[++i];
  }
  return options;
}

// A pseudo-terminal 100 columns wide, with somebody reading its far end as fast as it can and
// noting when each frame is whole there.
class BenchTerminal {
 public:
  explicit BenchTerminal(int rows) {
    winsize size{};
    size.ws_col = 100;
    size.ws_row = static_cast<unsigned short>(rows);
    if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
    reader_ = std::thread([this] { Read(); });
  }
  ~BenchTerminal() {
    done_ = true;
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
    if (reader_.joinable()) reader_.join();
  }
  BenchTerminal(const BenchTerminal&) = delete;
  BenchTerminal& operator=(const BenchTerminal&) = delete;

  bool IsOpen() const { return slave_ >= 0; }
  int master() const { return master_; }
  int slave() const { return slave_; }
  DrawnFrames& drawn() { return drawn_; }

 private:
  void Read() {
    constexpr std::string_view kUpdateEnd = "\x1b[?2026l";
    char buffer[65536];
    std::string tail;
    while (!done_) {
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      const int64_t now = WallNs();
      tail.append(buffer, static_cast<std::size_t>(n));
      std::size_t ends = 0;
      for (std::size_t at = tail.find(kUpdateEnd); at != std::string::npos;
           at = tail.find(kUpdateEnd, at + 1)) {
        ++ends;
      }
      if (ends > 0) {
        std::lock_guard<std::mutex> lock(drawn_.mutex);
        drawn_.arrived_wall_ns.insert(drawn_.arrived_wall_ns.end(), ends, now);
      }
      const std::size_t last = tail.rfind(kUpdateEnd);
      if (last != std::string::npos) tail.erase(0, last + kUpdateEnd.size());
      if (tail.size() > kUpdateEnd.size()) tail.erase(0, tail.size() - kUpdateEnd.size());
    }
  }

  int master_ = -1;
  int slave_ = -1;
  std::atomic<bool> done_{false};
  DrawnFrames drawn_;
  std::thread reader_;
};

// The walk through the issue, scene by scene; the longer scenes last `ms` of emulated time.
constexpr std::size_t kIntro = 0, kFadesToMenu = 1, kMenuFilling = 2, kMenu = 3, kSection = 5,
                      kReaderScroll = 7, kReaderIdle = 8, kSlideshow = 11;
std::vector<Scene> WalkThroughTheIssue(int64_t ms) {
  const std::string down(kDown);
  // Ten lines down and ten back up, again and again (the article has 23 lines: 11 can scroll).
  std::vector<std::string> scroll(10, down);
  scroll.insert(scroll.end(), 10, std::string(kUp));
  return {
      {"intro (raster bars)", "", ms},
      // The key ends the bars; fade out, backdrop, fade in: 128 frames (1826 ms), and a few
      // frames more, so that the main menu's scene begins with the marquee running.
      {"fades to the main menu", " ", 1900},
      // A marquee step is 30 ms and the wait for the next retrace, three frames (42.8 ms): the
      // text fills the 79 columns after 79 steps, 3.4 s.
      {"main menu (marquee filling)", "", 3500},
      {"main menu (marquee, line full)", "", ms},
      // Velvet Static: the box grows, six titles shimmer in (5 x 130 ms each).
      {"section opening", std::string(kRight) + "\r", 4300},
      {"section menu (waiting)", "", ms / 2},
      // Fade out, the viewer frame flashes in, the article is read.
      {"article opening (fades)", "\r", 1900},
      {"reader (scrolling, 10 keys/s)", "", ms, scroll, 100},
      {"reader (waiting)", "", ms / 2},
      {"back to the section (fades)", "\x1b", 2100},
      // Down to the slideshow: three shimmers, the music changes, fade, 50 lines, flash in.
      {"to the slideshow", down + down + down + "\r", 5200},
      {"slideshow (waiting)", "", ms / 2},
  };
}

struct SceneRun {
  std::vector<SceneFigures> figures;
  int slideshow_rows = 25;
};

// The whole magazine on a real clock in the terminal, the scenes' keys typed into it.
SceneRun RunScenes(BenchTerminal& pty, vz::ColourChoice colours, const std::vector<Scene>& scenes) {
  SceneRun run;
  vz::TerminalFrontEnd terminal(vz::TerminalOptions{pty.slave(), pty.slave(), colours});
  SceneFrontEnd bench(terminal, pty.master(), scenes, pty.drawn());
  vz::Machine pc(bench, vz::MachineOptions{vz::ClockKind::kReal, bench.CanShow50Lines()});
  vz::NullAudioSink sink(pc);  // the music is mixed as in a real run, and heard by nobody
  try {
    vz::Program program(pc, sink);
    program.Run();
  } catch (const vz::ProgramEnd&) {
  }
  run.slideshow_rows = pc.ConsoleRows();
  terminal.Finish(pc.SnapshotFrame(), pc.dac());
  run.figures = bench.figures();
  pty.drawn().DropTheEndsUpdate();
  return run;
}

double BytesPerFrame(const SceneFigures& f) {
  return static_cast<double>(f.bytes) / static_cast<double>(f.frames ? f.frames : 1);
}

double RedrawBytesPerFrame(const SceneFigures& f) {
  return static_cast<double>(f.full_redraw_bytes) / static_cast<double>(f.frames ? f.frames : 1);
}

void PrintScenes(const std::vector<Scene>& scenes, const std::vector<SceneFigures>& figures) {
  std::printf("%-30s %10s %9s %7s %6s %8s %12s %14s %9s\n", "scene", "emulated_s", "cpu_%core",
              "frames", "drawn", "skipped", "bytes/frame", "redraw_b/frame", "ratio");
  for (std::size_t i = 0; i < scenes.size(); ++i) {
    const SceneFigures& f = figures[i];
    const double redraw = RedrawBytesPerFrame(f);
    std::printf("%-30s %10.2f %9.2f %7llu %6llu %8llu %12.1f %14.0f %9.5f\n", scenes[i].name,
                static_cast<double>(f.emulated_ns) / 1e9, Percent(f.cpu_ns, f.emulated_ns),
                static_cast<unsigned long long>(f.frames), static_cast<unsigned long long>(f.drawn),
                static_cast<unsigned long long>(f.skipped), BytesPerFrame(f), redraw,
                redraw > 0 ? BytesPerFrame(f) / redraw : 0.0);
  }
}

double BytesPerMarqueeStep(const SceneFigures& f) {
  return static_cast<double>(f.bytes) / static_cast<double>(f.marquee_steps ? f.marquee_steps : 1);
}

// The figures against their targets, and the "= " lines scripts/bench collects.
void PrintSummary(const std::vector<Scene>& scenes, const SceneRun& run) {
  const std::vector<SceneFigures>& figures = run.figures;
  const SceneFigures& menu = figures[kMenu];
  const SceneFigures& filling = figures[kMenuFilling];
  // Each step is written once, so the step is measured against one full redraw of the screen.
  const double bytes_per_step = BytesPerMarqueeStep(menu);
  const double one_redraw = RedrawBytesPerFrame(menu);
  const double menu_cpu = Percent(menu.cpu_ns, menu.emulated_ns);
  std::printf(
      "main menu: %llu marquee steps with the line full, %.0f bytes per step (%llu steps "
      "while it filled, %.0f bytes per step); one full redraw: %.0f bytes\n",
      static_cast<unsigned long long>(menu.marquee_steps), bytes_per_step,
      static_cast<unsigned long long>(filling.marquee_steps), BytesPerMarqueeStep(filling),
      one_redraw);
  std::printf("slideshow shown in %d rows\n", run.slideshow_rows);
  std::printf(
      "targets: main menu at most 2%% of one core: %.2f%% (%s); marquee under 1 KB a "
      "step: %.0f bytes (%s)\n",
      menu_cpu, menu_cpu <= 2.0 ? "met" : "MISSED", bytes_per_step,
      bytes_per_step < 1024 ? "met" : "MISSED");

  auto summary_cpu = [&](const char* key, std::size_t scene) {
    const SceneFigures& f = figures[scene];
    std::printf("= %s | %.2f %%core | %.2f %%core menu | %.2f\n", key,
                Percent(f.cpu_ns, f.emulated_ns), menu_cpu,
                menu_cpu > 0 ? Percent(f.cpu_ns, f.emulated_ns) / menu_cpu : 0.0);
  };
  std::printf("= cpu_menu | %.2f %%core | 2 %%core target | %.2f\n", menu_cpu, menu_cpu / 2.0);
  // The menu's CPU for one emulated second against a fixed busy loop, which holds stiller
  // across runs on a shared machine than the share of a core alone.
  const double reference_us = vz::bench::ReferenceWorkUs();
  const double menu_us_per_s = menu_cpu * 1e4;
  std::printf("= cpu_menu_vs_reference | %.0f us a second | reference loop %.0f us | %.3f\n",
              menu_us_per_s, reference_us, menu_us_per_s / reference_us);
  summary_cpu("cpu_intro", kIntro);
  summary_cpu("cpu_reader_scrolling", kReaderScroll);
  summary_cpu("cpu_reader_waiting", kReaderIdle);
  summary_cpu("cpu_section_waiting", kSection);
  summary_cpu("cpu_slideshow_waiting", kSlideshow);
  std::printf("= marquee_step_bytes | %.0f B | 1024 B target | %.3f\n", bytes_per_step,
              bytes_per_step / 1024.0);
  std::printf("= marquee_step_vs_redraw | %.0f B | %.0f B one full redraw | %.5f\n", bytes_per_step,
              one_redraw, bytes_per_step / one_redraw);
  for (std::size_t i : {kIntro, kMenu, kReaderScroll, kFadesToMenu}) {
    const SceneFigures& f = figures[i];
    std::printf("= bytes_per_frame %s | %.0f B | %.0f B full redraw | %.5f\n", scenes[i].name,
                BytesPerFrame(f), RedrawBytesPerFrame(f),
                BytesPerFrame(f) / RedrawBytesPerFrame(f));
  }
  // What the terminal must parse once the bars run, the figure a slow terminal feels.
  const SceneFigures& intro = figures[kIntro];
  const double bars_kb_per_s = intro.rasters_ns > 0
                                   ? static_cast<double>(intro.rasters_bytes) / 1024.0 /
                                         (static_cast<double>(intro.rasters_ns) / 1e9)
                                   : 0.0;
  std::printf("intro after the bars start: %.1f KB/s over %.2f s\n", bars_kb_per_s,
              static_cast<double>(intro.rasters_ns) / 1e9);
  std::printf("= intro_kb_per_s_bars | %.1f KB/s | 80 KB/s target | %.3f\n", bars_kb_per_s,
              bars_kb_per_s / 80.0);
  std::printf("= slideshow_rows | %d | 50 wanted | %.2f\n", run.slideshow_rows,
              run.slideshow_rows / 50.0);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const BenchOptions options = ParseOptions(argc, argv);
  const vz::ColourDepth depth = options.colours == vz::ColourChoice::k256
                                    ? vz::ColourDepth::k256
                                    : vz::ColourDepth::kTrueColour;
  std::error_code ec;
  fs::current_path(options.issue, ec);
  if (ec || !fs::exists("VORTZINE.DAT") || !fs::exists("MAGMUSIC.0")) {
    std::fprintf(stderr, "terminal_bench: no built issue in %s (give --issue DIR)\n",
                 options.issue.c_str());
    return 2;
  }
  {
    BenchTerminal pty(options.rows);
    if (!pty.IsOpen()) {
      std::perror("openpty");
      return 1;
    }
    const std::vector<Scene> scenes = WalkThroughTheIssue(options.seconds * 1000);
    const SceneRun run = RunScenes(pty, options.colours, scenes);
    std::printf("colours: %s; terminal 100x%d; %lld s of the longer scenes on a real clock\n",
                depth == vz::ColourDepth::kTrueColour ? "24-bit" : "256", options.rows,
                static_cast<long long>(options.seconds));
    PrintScenes(scenes, run.figures);
    PrintSummary(scenes, run);
    DrawnFrames& drawn = pty.drawn();
    PrintLateFrames("frames_late_tour", drawn, 0, drawn.published_wall_ns.size());
    Pacing(pty.slave(), options.colours, drawn);
    LargeFrames(pty.slave(), options.colours, drawn);
  }
  RasterFrameCost(depth);
  return 0;
}
