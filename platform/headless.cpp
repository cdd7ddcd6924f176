#include "platform/headless.h"

#include <algorithm>
#include <ctime>

#include "platform/cast_recorder.h"
#include "platform/machine.h"

namespace vz {

namespace {
constexpr int64_t kNsPerMs = 1'000'000;

void Press(Machine& machine, const ScriptKey& key) {
  if (key.ctrl_break) {
    machine.PushCtrlBreak();
  } else {
    machine.PushKey(key.key);
  }
}
}  // namespace

HeadlessFrontEnd::HeadlessFrontEnd(HeadlessOptions options) : options_(std::move(options)) {
  if (options_.cast) options_.cast->Start(CastHeader{kColumns, 25, std::time(nullptr)});
  for (const ScriptItem& item : options_.script.items) {
    (item.kind == ScriptItem::Kind::kTimedKey ? timed_ : sequential_).push_back(item);
  }
  std::stable_sort(timed_.begin(), timed_.end(),
                   [](const ScriptItem& a, const ScriptItem& b) { return a.ms < b.ms; });
}

bool HeadlessFrontEnd::ScriptUsedUp() const {
  return next_ >= sequential_.size() && next_timed_ >= timed_.size();
}

void HeadlessFrontEnd::DeliverTimedKeys(Machine& machine) {
  while (next_timed_ < timed_.size() && timed_[next_timed_].ms * kNsPerMs <= machine.NowNs()) {
    Press(machine, timed_[next_timed_++].key);
  }
}

void HeadlessFrontEnd::DeliverNextKey(Machine& machine) {
  // A key goes in only once the program has read the one before and asks again.
  if (machine.KeysBuffered() != 0) return;
  while (next_ < sequential_.size()) {
    const ScriptItem& item = sequential_[next_];
    if (item.kind == ScriptItem::Kind::kWait) {
      if (wait_until_ns_ < 0) wait_until_ns_ = machine.NowNs() + item.ms * kNsPerMs;
      if (machine.NowNs() < wait_until_ns_) return;
      wait_until_ns_ = -1;
      ++next_;
      continue;
    }
    Press(machine, item.key);
    ++next_;
    return;
  }
}

void HeadlessFrontEnd::CheckTimeLimit(Machine& machine) {
  if (options_.max_ms >= 0 && machine.NowNs() >= options_.max_ms * kNsPerMs) machine.RequestStop();
}

void HeadlessFrontEnd::CheckIdle(Machine& machine) {
  const int64_t now = machine.NowNs();
  // Only a program that is looking for a key can be idle: a fade or a volume ramp that runs
  // past the limit is still busy.
  if (ScriptUsedUp() && machine.KeysBuffered() == 0 &&
      now - machine.LastKeyReadNs() >= options_.idle_ms * kNsPerMs) {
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
  RecordFrame(last);
  options_.cast->SetHeight(cast_rows_);
}

void HeadlessFrontEnd::OnFrame(Machine& machine, const Frame& frame) {
  ++frames_seen_;
  RecordFrame(frame);
  DeliverTimedKeys(machine);
  CheckTimeLimit(machine);
}

void HeadlessFrontEnd::OnKeyRequest(Machine& machine) {
  DeliverTimedKeys(machine);
  DeliverNextKey(machine);
  CheckTimeLimit(machine);
  CheckIdle(machine);
}

}  // namespace vz
