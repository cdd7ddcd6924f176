// The real output: the host's default sound device through SDL2 audio.
#pragma once

#include <memory>

#include "host/audio/audio_sink.h"

namespace vz {

// An output on the host's sound device. With no device or no sound server it stays closed and
// the music is silent; nothing is reported (nor printed by the sound libraries). Make it on the
// main thread before other threads start: it starts SDL's audio there. Destroying it, on the
// same thread, closes the device: main must destroy it (or let it go out of scope) on every way
// out, after the Player that feeds it.
std::unique_ptr<AudioSink> MakeSdlAudioSink();

// The frames the device takes at each call for more: the call comes at most 25 times a second
// and the frames last at most 50 ms (2048 at 44100 Hz: 46 ms, 21.5 calls a second). The player
// keeps five 10 ms slices ready, more than one call takes, so a poll once a frame keeps it fed.
int SdlDeviceBufferFrames(int rate_hz);

}  // namespace vz
