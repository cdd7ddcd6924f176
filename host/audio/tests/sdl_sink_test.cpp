#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "host/audio/sdl_audio_sink.h"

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

TEST(SdlAudioSink, ADeviceThatFailsWhilePlayingGoesQuietAndNeverHoldsTheProgram) {
  // SDL's disk driver writes the sound to a file; /dev/full refuses every write, as a device
  // does whose sound server went away. SDL goes on taking sound at the device's pace.
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", "/dev/full", 1);
  auto sink = MakeSdlAudioSink();
  if (!sink->Open(22000)) GTEST_SKIP() << "SDL has no disk audio driver here";
  const std::vector<int16_t> slice(440, 1000);
  sink->Start();
  int64_t queued = 0;
  const auto start = std::chrono::steady_clock::now();
  // A second of the player's habit: keep five slices queued, look every 10 ms.
  for (int i = 0; i < 100; ++i) {
    const auto before = std::chrono::steady_clock::now();
    while (sink->FramesQueued() < 5 * 220) {
      const int64_t was = sink->FramesQueued();
      sink->Queue(slice.data(), 220);
      if (sink->FramesQueued() == was) break;  // the ring is full
    }
    // A device that held the program would hold it for good; a busy machine may take a while.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));
    queued = sink->FramesQueued();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_LE(queued, 5 * 220 + 220);
  sink->Stop();
  EXPECT_EQ(sink->FramesQueued(), 0);
  sink.reset();
  ::unsetenv("SDL_DISKAUDIOFILE");
  ::unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace vz
