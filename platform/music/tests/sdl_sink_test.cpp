#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/music/sdl_audio_sink.h"

namespace vz {
namespace {

TEST(SdlAudioSink, WithoutASoundDeviceItStaysClosedAndHarmless) {
  ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  auto sink = MakeSdlAudioSink();
  EXPECT_FALSE(sink->Open(22000));
  const std::vector<int16_t> slice(440, 1000);
  sink->Start();
  sink->Queue(slice.data(), 220);
  EXPECT_EQ(sink->FramesQueued(), 0);
  sink->Stop();
  ::unsetenv("SDL_AUDIODRIVER");
}

TEST(SdlAudioSink, OpensPlaysStopsAndClosesOnADevice) {
  // SDL's dummy driver takes the sound at the device's pace and throws it away.
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto sink = MakeSdlAudioSink();
  if (!sink->Open(22000)) GTEST_SKIP() << "SDL has no dummy audio driver here";
  EXPECT_TRUE(sink->Open(22000));  // again at the same rate: stays open
  const std::vector<int16_t> slice(440, 1000);
  for (int i = 0; i < 5; ++i) sink->Queue(slice.data(), 220);
  EXPECT_LE(sink->FramesQueued(), 1100);
  sink->Start();
  sink->Stop();  // silent at once: nothing left queued
  EXPECT_EQ(sink->FramesQueued(), 0);
  sink.reset();  // closes the device
  ::unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace vz
