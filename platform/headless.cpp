#include "platform/headless.h"

#include <algorithm>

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

void HeadlessFrontEnd::OnFrame(Machine& machine, const Frame&) {
  ++frames_seen_;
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
