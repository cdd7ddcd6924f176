// The headless front end: no output while running, keys from a script, limits on emulated time.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/front_end.h"
#include "platform/key_feeder.h"
#include "platform/key_script.h"

namespace vz {

struct HeadlessOptions {
  KeyScript script;
  // Once the script is used up, a program that looks for a key this long after it last read one
  // is idle and the run stops.
  int64_t idle_ms = 1000;
  int64_t max_ms = -1;  // stop at this emulated time; -1 for no limit
};

class HeadlessFrontEnd : public FrontEnd {
 public:
  explicit HeadlessFrontEnd(HeadlessOptions options);

  void OnFrame(Machine& machine, const Frame& frame) override;
  void OnKeyRequest(Machine& machine) override;

  uint64_t frames_seen() const { return frames_seen_; }
  bool ScriptUsedUp() const;

 private:
  void CheckTimeLimit(Machine& machine);
  void CheckIdle(Machine& machine);

  HeadlessOptions options_;
  KeyScriptFeeder feeder_;
  int64_t last_read_seen_ns_ = -1;
  int64_t waiting_since_ns_ = 0;  // the first look for a key after the last one was read
  uint64_t frames_seen_ = 0;
};

}  // namespace vz
