/*
 * Runs the machine without a display: scripted keys go in, and frames go to a recording if one was
 * given. Frames and key requests both deliver timed keys and check the time limit, while only a
 * key request hands over the next key and checks for idleness. Either check ends the run through
 * RequestStop.
 */
#include "platform/headless.h"

#include <algorithm>
#include <ctime>

#include "platform/cast_recorder.h"
#include "platform/machine.h"

namespace vz {

namespace {
constexpr int64_t kNsPerMs = 1'000'000;
}  // namespace

HeadlessFrontEnd::HeadlessFrontEnd(HeadlessOptions options)
    : options_(std::move(options)), feeder_(options_.script) {
  if (options_.cast) options_.cast->Start(CastHeader{kColumns, 25, std::time(nullptr)});
}

bool HeadlessFrontEnd::ScriptUsedUp() const {
  return feeder_.UsedUp();
}

void HeadlessFrontEnd::CheckTimeLimit(Machine& machine) {
  // A negative max_ms means no limit. With 2000, the stop is requested at the first check from
  // 2,000,000,000 ns on.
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
  if (ScriptUsedUp() && machine.KeysBuffered() == 0 &&
      now - waiting_since_ns_ >= options_.idle_ms * kNsPerMs) {
    machine.RequestStop();
  }
}

void HeadlessFrontEnd::RecordFrame(const Frame& frame) {
  if (!options_.cast) return;
  cast_rows_ = std::max(cast_rows_, frame.rows);
  ResolveFrame(frame, ColourDepth::kTrueColour, cast_screen_);
  cast_bytes_.clear();
  cast_writer_.Render(cast_screen_, cast_bytes_);
  options_.cast->Output(frame.time_ns, cast_bytes_);
}

void HeadlessFrontEnd::FinishCast(const Frame& last) {
  if (!options_.cast) return;
  // The last frame is recorded before the height is set, so that its rows count towards the
  // maximum in cast_rows_.
  RecordFrame(last);
  options_.cast->SetHeight(cast_rows_);
}

void HeadlessFrontEnd::OnFrame(Machine& machine, const Frame& frame) {
  ++frames_seen_;
  RecordFrame(frame);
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
