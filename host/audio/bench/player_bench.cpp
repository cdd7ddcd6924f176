// player_bench: what PlayerPoll costs per second of music at 22000 Hz.
//
//   player_bench [MODULE ...]     (default: the issue's MAGMUSIC.0 and MAGMUSIC.1)
//
// Plays each module for two minutes of emulated time, polling every 10 ms as the magazine's
// loops do, and prints the host time spent inside PlayerPoll; beside it the fixed busy loop of
// bench/reference_work.h, which each figure is given against as well.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/audio/null_audio_sink.h"
#include "host/audio/player.h"
#include "machine/front_end.h"
#include "machine/machine.h"
#include "reference_work.h"

namespace {

class QuietFrontEnd : public vz::FrontEnd {
 public:
  void OnFrame(vz::Machine&, const vz::Frame&) override {}
  void OnKeyRequest(vz::Machine&) override {}
};

using Clock = std::chrono::steady_clock;

// PlayerPoll's microseconds per second of music, or nothing where the module cannot be loaded.
std::optional<double> Measure(const std::string& path) {
  constexpr int kSeconds = 120;
  constexpr int kGapMs = 10;
  QuietFrontEnd front_end;
  vz::Machine pc(front_end, vz::MachineOptions{});
  vz::NullAudioSink sink(pc);
  vz::Player player(pc, sink);
  if (!player.PlayerLoad(path.c_str())) {
    std::printf("%-40s cannot be loaded\n", path.c_str());
    return std::nullopt;
  }
  player.PlayerInit(220, 1, 260, 0);
  player.PlayerStart();
  player.PlayerSetVolume(200);
  Clock::duration busy{};
  Clock::duration idle{};
  int polls = 0;
  for (int ms = 0; ms < kSeconds * 1000; ms += kGapMs) {
    auto start = Clock::now();
    player.PlayerPoll();
    busy += Clock::now() - start;
    // A second poll with no time passed finds nothing to prepare: the cost of a busy loop.
    start = Clock::now();
    player.PlayerPoll();
    idle += Clock::now() - start;
    ++polls;
    pc.DelayMs(kGapMs);
  }
  const double busy_us = std::chrono::duration<double, std::micro>(busy).count();
  const double idle_ns = std::chrono::duration<double, std::nano>(idle).count() / polls;
  std::printf(
      "%-40s %8.1f us per second of music (%.3f%% of one core), %6.0f ns per idle poll,"
      " %lld frames, starved %lld ms\n",
      path.c_str(), busy_us / kSeconds, busy_us / kSeconds / 1e4, idle_ns,
      static_cast<long long>(sink.FramesPlayed()), static_cast<long long>(sink.StarvedMs()));
  return busy_us / kSeconds;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> modules(argv + 1, argv + argc);
  if (modules.empty()) {
    modules = {std::string(VZ_ISSUE_DIR) + "/MAGMUSIC.0",
               std::string(VZ_ISSUE_DIR) + "/MAGMUSIC.1"};
  }
  std::printf("PlayerPoll at 22000 Hz, %d ms slices, polled every 10 ms\n", vz::kSliceMs);
  const double before_us = vz::bench::ReferenceWorkUs();
  std::vector<std::pair<std::string, double>> polls;
  for (const std::string& m : modules) {
    if (const std::optional<double> us = Measure(m)) polls.emplace_back(m, *us);
  }
  // The loop before and after the modules: the slower of the two, as the machine was then.
  const double reference_us = std::max(before_us, vz::bench::ReferenceWorkUs());
  std::printf("fixed busy loop (median of 31): %.0f us\n", reference_us);
  for (const auto& [path, us] : polls) {
    const std::string name = std::filesystem::path(path).filename().string();
    std::printf("= player_poll_vs_reference_loop (%s) | %.1f us | the loop %.0f us | %.4f\n",
                name.c_str(), us, reference_us, vz::bench::RatioTo(us, reference_us));
  }
  return 0;
}
