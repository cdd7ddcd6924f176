// Presses the keys of a script as the program asks for them: one key each time the buffer is
// empty and the program looks again, after any +N wait, and @N keys at their emulated time.
#pragma once

#include <cstdint>
#include <vector>

#include "host/headless/key_script.h"
#include "machine/front_end.h"

namespace vz {

class Machine;

class KeyScriptFeeder {
 public:
  explicit KeyScriptFeeder(const KeyScript& script);

  void DeliverTimedKeys(Machine& machine);
  void DeliverNextKey(Machine& machine);
  bool UsedUp() const;

 private:
  std::vector<ScriptItem> sequential_;
  std::vector<ScriptItem> timed_;  // in time order
  std::size_t next_ = 0;
  std::size_t next_timed_ = 0;
  int64_t wait_until_ns_ = -1;  // a +N wait in progress
};

// A front end that plays a key script on top of another one, so that a person can watch the
// whole magazine play itself (vortzine --keys tour.keys); their own keys still work.
class ScriptedFrontEnd : public FrontEnd {
 public:
  ScriptedFrontEnd(FrontEnd& inner, const KeyScript& script) : inner_(inner), feeder_(script) {}

  void OnFrame(Machine& machine, const Frame& frame) override;
  void OnKeyRequest(Machine& machine) override;
  bool CanShow50Lines() const override { return inner_.CanShow50Lines(); }
  void OnBell() override { inner_.OnBell(); }
  void OnPlace(const Place& place) override { inner_.OnPlace(place); }
  int WakeDescriptor() const override { return inner_.WakeDescriptor(); }

 private:
  FrontEnd& inner_;
  KeyScriptFeeder feeder_;
};

}  // namespace vz
