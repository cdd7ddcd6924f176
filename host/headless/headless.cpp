#include "host/headless/headless.h"

#include "host/terminal/frame_cast.h"
#include "machine/machine.h"

namespace vz {

namespace {
constexpr int64_t kNsPerMs = 1'000'000;
}  // namespace

HeadlessFrontEnd::HeadlessFrontEnd(HeadlessOptions options)
    : options_(std::move(options)), feeder_(options_.script) {
  if (options_.cast) cast_ = std::make_unique<FrameCast>(*options_.cast);
}

HeadlessFrontEnd::~HeadlessFrontEnd() = default;

bool HeadlessFrontEnd::ScriptUsedUp() const {
  return feeder_.UsedUp();
}

void HeadlessFrontEnd::CheckTimeLimit(Machine& machine) {
  if (options_.max_ms >= 0 && machine.NowNs() >= options_.max_ms * kNsPerMs) machine.RequestStop();
}

void HeadlessFrontEnd::CheckIdle(Machine& machine) {
  // Idle time counts from the program's first look for a key after it last read one: a fade,
  // a volume ramp or the fatal box before that look is still work, not waiting.
  const int64_t now = machine.NowNs();
  if (machine.LastKeyReadNs() != last_read_seen_ns_) {
    last_read_seen_ns_ = machine.LastKeyReadNs();
    waiting_since_ns_ = now;
  }
  // A pending Ctrl-Break is a key the program has still to notice, not idleness.
  if (ScriptUsedUp() && machine.KeysBuffered() == 0 && !machine.BreakPending() &&
      now - waiting_since_ns_ >= options_.idle_ms * kNsPerMs) {
    machine.RequestStop();
  }
}

void HeadlessFrontEnd::FinishCast(const Frame& last) {
  if (cast_) cast_->Finish(last);
}

void HeadlessFrontEnd::OnFrame(Machine& machine, const Frame& frame) {
  ++frames_seen_;
  if (cast_) cast_->Record(frame);
  feeder_.DeliverTimedKeys(machine);
  CheckTimeLimit(machine);
}

void HeadlessFrontEnd::OnKeyRequest(Machine& machine) {
  feeder_.DeliverTimedKeys(machine);
  feeder_.DeliverNextKey(machine);
  CheckTimeLimit(machine);
  CheckIdle(machine);
}

}  // namespace vz
