// A host without a sound device, as a machine's thread may meet one: every output refused.
#pragma once

#include <cstdint>

#include "host/audio/audio_sink.h"

namespace vz::testing {

class NoSoundDevice final : public AudioSink {
 public:
  bool Open(int) override { return false; }
  int64_t FramesQueued() override { return 0; }
  void Queue(const int16_t*, int) override {}
  void Start() override {}
  void Stop() override {}
};

}  // namespace vz::testing
