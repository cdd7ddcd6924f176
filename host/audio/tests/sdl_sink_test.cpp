#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "host/audio/sdl_audio_sink.h"
#include "testing/test_files.h"

namespace vz {
namespace {

TEST(SdlAudioSink, TheDeviceCallsAtMost25TimesASecondForAtMost50Ms) {
  for (const int rate : {8000, 11025, 22000, 32000, 44100, 48000}) {
    const int frames = SdlDeviceBufferFrames(rate);
    EXPECT_GE(frames * 25, rate) << rate;
    EXPECT_LE(frames * 20, rate) << rate;
    // What the player keeps ready (five 10 ms slices) covers one call.
    EXPECT_LE(frames, rate / 1000 * 10 * 5) << rate;
  }
  EXPECT_EQ(SdlDeviceBufferFrames(44100), 2048);
  EXPECT_EQ(SdlDeviceBufferFrames(22000), 1024);
}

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

TEST(SdlAudioSink, TheSoundLibrariesFailuresStayOffStderr) {
  // ALSA with a configuration that knows no device says so on stderr unless told not to.
  const testing::TempDir dir;
  std::ofstream(dir.File("asound.conf")) << "";
  ::setenv("SDL_AUDIODRIVER", "alsa", 1);
  ::setenv("ALSA_CONFIG_PATH", dir.File("asound.conf").c_str(), 1);
  // The test itself catches stderr; the sink must leave it alone.
  const int saved = ::dup(STDERR_FILENO);
  const int caught = ::open(dir.File("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(saved, 0);
  ASSERT_GE(caught, 0);
  ::dup2(caught, STDERR_FILENO);
  {
    auto sink = MakeSdlAudioSink();
    EXPECT_FALSE(sink->Open(22000));
    EXPECT_FALSE(sink->Open(44100));
    ASSERT_EQ(::write(STDERR_FILENO, "still here\n", 11), 11);
  }
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  ::close(caught);
  ::unsetenv("ALSA_CONFIG_PATH");
  ::unsetenv("SDL_AUDIODRIVER");
  EXPECT_EQ(testing::ReadFile(dir.File("stderr")), "still here\n");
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
    // A device that held the program would hold it for good; a busy machine may stall any
    // single look for a while, so only a hang counts.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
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
