// player_bench: what PlayerPoll costs per second of music at 22000 Hz.
//
//   player_bench [MODULE ...]     (default: the issue's MAGMUSIC.0 and MAGMUSIC.1)
//
// Plays each module for two minutes of emulated time, polling every 10 ms as the magazine's
// loops do, and prints the host time spent inside PlayerPoll.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "host/audio/null_audio_sink.h"
#include "host/audio/player.h"
#include "machine/front_end.h"
#include "machine/machine.h"

namespace {

class QuietFrontEnd : public vz::FrontEnd {
 public:
  void OnFrame(vz::Machine&, const vz::Frame&) override {}
  void OnKeyRequest(vz::Machine&) override {}
};

using Clock = std::chrono::steady_clock;

void Measure(const std::string& path) {
  constexpr int kSeconds = 120;
  constexpr int kGapMs = 10;
  QuietFrontEnd front_end;
  vz::Machine pc(front_end, vz::MachineOptions{});
  vz::NullAudioSink sink(pc);
  vz::Player player(pc, sink);
  if (!player.PlayerLoad(path.c_str())) {
    std::printf("%-40s cannot be loaded\n", path.c_str());
    return;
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
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> modules(argv + 1, argv + argc);
  if (modules.empty()) {
    modules = {std::string(VZ_ISSUE_DIR) + "/MAGMUSIC.0",
               std::string(VZ_ISSUE_DIR) + "/MAGMUSIC.1"};
  }
  std::printf("PlayerPoll at 22000 Hz, %d ms slices, polled every 10 ms\n", vz::kSliceMs);
  for (const std::string& m : modules) Measure(m);
  return 0;
}
