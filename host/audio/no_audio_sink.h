// The output of a listener who hears nothing (a door's caller, a host without a sound device):
// it says there is no output, so the player mixes nothing at all, while the music's state
// (playing, stopped, its volume) goes on as the magazine sets it.
#pragma once

#include <cstdint>

#include "host/audio/audio_sink.h"

namespace vz {

class NoAudioSink final : public AudioSink {
 public:
  bool Open(int) override { return false; }
  int64_t FramesQueued() override { return 0; }
  void Queue(const int16_t*, int) override {}
  void Start() override {}
  void Stop() override {}
};

}  // namespace vz
