// The headless front end: no output while running, keys from a script, limits on emulated time.
#pragma once

#include <cstdint>
#include <memory>

#include "host/headless/key_feeder.h"
#include "host/headless/key_script.h"
#include "machine/front_end.h"

namespace vz {

class CastRecorder;
class FrameCast;

struct HeadlessOptions {
  KeyScript script;
  // Once the script is used up, a program that looks for a key this long after it last read one
  // is idle and the run stops.
  int64_t idle_ms = 1000;
  int64_t max_ms = -1;  // stop at this emulated time; -1 for no limit
  // Where each frame goes as a terminal would be sent it (24-bit colour), on emulated time;
  // null for none. The recorder must be created and outlive the front end.
  CastRecorder* cast = nullptr;
};

class HeadlessFrontEnd : public FrontEnd {
 public:
  explicit HeadlessFrontEnd(HeadlessOptions options);
  ~HeadlessFrontEnd() override;

  void OnFrame(Machine& machine, const Frame& frame) override;
  void OnKeyRequest(Machine& machine) override;

  uint64_t frames_seen() const { return frames_seen_; }
  bool ScriptUsedUp() const;
  // Records the screen as it stands at the end of the run (it may have changed since the last
  // retrace) and gives the recording the height it needs.
  void FinishCast(const Frame& last);

 private:
  void CheckTimeLimit(Machine& machine);
  void CheckIdle(Machine& machine);

  HeadlessOptions options_;
  KeyScriptFeeder feeder_;
  int64_t last_read_seen_ns_ = -1;
  int64_t waiting_since_ns_ = 0;  // the first look for a key after the last one was read
  uint64_t frames_seen_ = 0;
  std::unique_ptr<FrameCast> cast_;  // null without a recording
};

}  // namespace vz
