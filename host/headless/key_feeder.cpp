/*
 * Splits a script into two queues that advance independently. Timed keys are sorted and go out
 * once the emulated clock reaches them; plain keys and waits keep their script order and move only
 * on a key request. The front ends deliver due timed keys before the next plain one, so a timed
 * key still in the buffer holds the plain key back.
 */
#include "host/headless/key_feeder.h"

#include <algorithm>
#include <cstdint>

#include "machine/machine.h"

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

KeyScriptFeeder::KeyScriptFeeder(const KeyScript& script) {
  for (const ScriptItem& item : script.items) {
    (item.kind == ScriptItem::Kind::kTimedKey ? timed_ : sequential_).push_back(item);
  }
  // Stable, so that keys given the same time are pressed in the order the script lists them.
  std::stable_sort(timed_.begin(), timed_.end(),
                   [](const ScriptItem& a, const ScriptItem& b) { return a.ms < b.ms; });
}

bool KeyScriptFeeder::UsedUp() const {
  return next_ >= sequential_.size() && next_timed_ >= timed_.size();
}

void KeyScriptFeeder::DeliverTimedKeys(Machine& machine) {
  while (next_timed_ < timed_.size() && timed_[next_timed_].ms * kNsPerMs <= machine.NowNs()) {
    Press(machine, timed_[next_timed_++].key);
  }
}

void KeyScriptFeeder::DeliverNextKey(Machine& machine) {
  // A key goes in only once the program has read the one before and asks again.
  if (machine.KeysBuffered() != 0) return;
  while (next_ < sequential_.size()) {
    const ScriptItem& item = sequential_[next_];
    if (item.kind == ScriptItem::Kind::kWait) {
      // The wait starts when a request first reaches it, not when the key before it was pressed: a
      // +500 first met at 2000 ms lets the next key through on the first request at or after 2500
      // ms.
      if (wait_until_ns_ < 0) {
        // A wait as long as the clock can count ends with the clock, not before it starts.
        const int64_t wait_ns = item.ms * kNsPerMs;
        wait_until_ns_ =
            machine.NowNs() > INT64_MAX - wait_ns ? INT64_MAX : machine.NowNs() + wait_ns;
      }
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

void ScriptedFrontEnd::OnFrame(Machine& machine, const Frame& frame) {
  inner_.OnFrame(machine, frame);
  feeder_.DeliverTimedKeys(machine);
}

void ScriptedFrontEnd::OnKeyRequest(Machine& machine) {
  inner_.OnKeyRequest(machine);
  feeder_.DeliverTimedKeys(machine);
  feeder_.DeliverNextKey(machine);
}

}  // namespace vz
