// Waiting for a caller's line to take what the program sends, without losing the program's
// signals and without waiting for ever on a caller that stopped reading. Every writer to a
// caller uses it: the link's byte-by-byte mirror and, never blocking, whole screens by
// difference (where Stuck alone says when to give up).
#pragma once

#include <cstdint>

namespace vz {

// A caller that has taken nothing for this long, while the program had bytes for it, has
// dropped carrier.
inline constexpr int64_t kStuckCallerMs = 60'000;

enum class LineWait {
  kWritable,  // the line takes bytes again
  kWoken,     // the wake descriptor has something to read (a signal to handle)
  kStuck,     // the caller has taken nothing for the stuck time
  kHungUp,    // the far end is gone
};

class StuckCallerWatch {
 public:
  explicit StuckCallerWatch(int64_t stuck_caller_ms = kStuckCallerMs)
      : stuck_caller_ms_(stuck_caller_ms) {}

  // The caller took bytes: the stuck time starts again at the next refusal.
  void Took() { refused_since_ns_ = -1; }
  // A write found the line full, or bytes wait that the caller has not taken (the door, where
  // the kernel says what it still holds): the stuck time starts, unless it runs already.
  void Refused();
  // Whether the caller has taken nothing for the stuck time since a write first found the line
  // full.
  bool Stuck() const;
  // Waits until `fd` takes bytes, `wake_fd` (unless -1) has something to read, the far end
  // hangs up, or the caller has been stuck for the stuck time. Counts as a refusal.
  LineWait WaitWritable(int fd, int wake_fd);

 private:
  int64_t StuckAtNs() const { return refused_since_ns_ + stuck_caller_ms_ * 1'000'000; }

  int64_t stuck_caller_ms_ = kStuckCallerMs;
  int64_t refused_since_ns_ = -1;  // when the line first refused bytes since it last took some
};

}  // namespace vz
