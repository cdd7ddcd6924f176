// Where prepared sound goes: 16-bit stereo frames, queued slice by slice from the program's own
// thread. The output plays them at its own pace and plays silence when nothing is queued.
#pragma once

#include <cstdint>

namespace vz {

class AudioSink {
 public:
  virtual ~AudioSink() = default;
  // Makes the output ready for this rate. False when there is no output: the player then plays
  // on without preparing sound, and nothing is heard.
  virtual bool Open(int rate_hz) = 0;
  // Frames queued that the output has not played yet.
  virtual int64_t FramesQueued() = 0;
  // Queues one slice: `frames` interleaved left/right pairs.
  virtual void Queue(const int16_t* samples, int frames) = 0;
  // The music is running: from now on an output that finds nothing queued is starving.
  virtual void Start() = 0;
  // The output falls silent at once; what was queued is dropped.
  virtual void Stop() = 0;
};

}  // namespace vz
