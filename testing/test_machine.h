// A machine on a virtual clock with a front end that feeds keys by hand, for unit tests.
#pragma once

#include <deque>

#include "machine/front_end.h"
#include "machine/machine.h"

namespace vz::testing {

class ManualFrontEnd : public FrontEnd {
 public:
  void OnFrame(Machine&, const Frame& frame) override {
    ++frames;
    last_frame = frame;
  }
  void OnKeyRequest(Machine& machine) override {
    while (!pending.empty()) {
      machine.PushKey(pending.front());
      pending.pop_front();
    }
  }
  bool CanShow50Lines() const override { return can_show_50; }
  void OnBell() override { ++bells; }

  std::deque<PcKey> pending;
  int frames = 0;
  int bells = 0;
  Frame last_frame;
  bool can_show_50 = true;
};

struct TestPc {
  explicit TestPc(bool can_show_50 = true)
      : pc(front, MachineOptions{ClockKind::kVirtual, can_show_50}) {
    front.can_show_50 = can_show_50;
  }
  ManualFrontEnd front;
  Machine pc;
};

}  // namespace vz::testing
