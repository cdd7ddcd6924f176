#include "machine/clock.h"

#include <gtest/gtest.h>

#include <vector>

#include "machine/beam.h"
#include "machine/frame.h"
#include "machine/front_end.h"
#include "machine/machine.h"
#include "machine/pc_key.h"

namespace vz {
namespace {

// Notes the wall time of each frame and types one key once the wall reaches a given moment.
struct WallWatch : FrontEnd {
  int64_t start_ns = MonotonicNs();  // made before the machine, so never after its clock's start
  int64_t key_at_ns = 0;
  bool key_typed = false;
  std::vector<int64_t> frame_wall_ns;
  int64_t Wall() const { return MonotonicNs() - start_ns; }
  void OnFrame(Machine&, const Frame&) override { frame_wall_ns.push_back(Wall()); }
  void OnKeyRequest(Machine& machine) override {
    if (key_typed || Wall() < key_at_ns) return;
    machine.PushKey(CharKey(' '));
    key_typed = true;
  }
};

int64_t RetraceNs(int frame) {
  return kRetraceFirstLine * kLineNs + frame * kFrameNs;
}

// The magazine's wait for a key between marquee steps: the status port and the keyboard, in
// turn. The clock sleeps through most of each frame, yet no frame is shown before its moment
// and a key typed during a sleep is read before the next frame is shown.
TEST(RealClock, AProgramWaitingOnThePortSeesFramesAtTheirMomentsAndKeysWithinAFrame) {
  constexpr int kKeyFrame = 6;
  WallWatch watch;
  watch.key_at_ns = RetraceNs(kKeyFrame) + 5'000'000;
  Machine pc(watch, MachineOptions{ClockKind::kReal, true});
  std::size_t frames_before_key = 0;
  for (;;) {
    pc.ReadInputStatus();
    if (pc.KeyWaiting()) {
      frames_before_key = watch.frame_wall_ns.size();
      break;
    }
  }
  EXPECT_EQ(frames_before_key, std::size_t{kKeyFrame + 1});
  // The clock lets emulated time run 2 ms (and a look at the wall's step) ahead.
  constexpr int64_t kSlackNs = 2'250'000;
  for (std::size_t j = 0; j < watch.frame_wall_ns.size(); ++j) {
    EXPECT_GE(watch.frame_wall_ns[j], RetraceNs(static_cast<int>(j)) - kSlackNs) << "frame " << j;
  }
}

}  // namespace
}  // namespace vz
