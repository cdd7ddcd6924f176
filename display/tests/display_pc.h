// A test PC with the display units on it, a front end that keeps every frame's palette log,
// and keys that arrive at a chosen emulated time or at a chosen key request.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "display/effects.h"
#include "display/palette.h"
#include "machine/beam.h"
#include "output/ansi_terminal.h"
#include "output/pipe_writer.h"
#include "output/remote_link.h"
#include "testing/fake_music_kit.h"
#include "testing/test_machine.h"

namespace vz::testing {

struct RecordedFrame {
  int64_t time_ns = 0;
  std::array<uint8_t, kTextScreenBytes> cells{};
  Dac dac_at_start{};
  std::vector<DacWrite> dac_writes;
};

class RecordingFrontEnd : public ManualFrontEnd {
 public:
  void OnFrame(Machine& machine, const Frame& frame) override {
    ManualFrontEnd::OnFrame(machine, frame);
    recorded.push_back(
        RecordedFrame{frame.time_ns, frame.cells, frame.dac_at_start, frame.dac_writes});
  }
  void OnKeyRequest(Machine& machine) override {
    ++key_requests;
    if (key_at_request && key_requests == *key_at_request) pending.push_back(key);
    if (key_at_ns && machine.NowNs() >= *key_at_ns) {
      pending.push_back(key);
      key_at_ns.reset();
    }
    ManualFrontEnd::OnKeyRequest(machine);
  }

  std::vector<RecordedFrame> recorded;
  int key_requests = 0;
  std::optional<int> key_at_request;  // the key arrives on this request (1 is the first)
  std::optional<int64_t> key_at_ns;   // or on the first request at or after this time
  PcKey key = CharKey(13);
};

struct DisplayPc {
  explicit DisplayPc(bool can_show_50 = true)
      : pc(front, MachineOptions{ClockKind::kVirtual, can_show_50}) {
    front.can_show_50 = can_show_50;
  }
  // Moves emulated time to the given line of the given frame.
  void GoTo(int64_t frame, int line) { pc.Advance(frame * kFrameNs + line * kLineNs - pc.NowNs()); }

  RecordingFrontEnd front;
  Machine pc;
  FakeMusicKit player;
  Palette palette{pc, player};
  RemoteLink remote{pc};
  AnsiTerminal ansi{pc, remote};
  PipeWriter writer{pc, ansi, remote};
  Effects effects{pc, player, palette, writer};
};

}  // namespace vz::testing
