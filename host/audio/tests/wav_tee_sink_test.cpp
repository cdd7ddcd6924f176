// --wav in the terminal: the file holds what the device played, on the timeline of real time.
#include "host/audio/wav_tee_sink.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/audio/tests/music_test_support.h"
#include "testing/test_machine.h"

namespace vz {
namespace {

using testing::TempDir;
using testing::TestPc;

// A sound device whose playing the test moves by hand.
struct FakeDevice : AudioSink {
  bool Open(int) override { return present; }
  int64_t FramesQueued() override { return queued - played; }
  void Queue(const int16_t*, int frames) override { queued += frames; }
  void Start() override { started = true; }
  void Stop() override { played = queued; }
  bool present = true;
  bool started = false;
  int64_t queued = 0;
  int64_t played = 0;
};

std::vector<int16_t> Ramp(int frames, int16_t from) {
  std::vector<int16_t> s(static_cast<std::size_t>(frames) * 2);
  for (std::size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<int16_t>(from + static_cast<int>(i));
  return s;
}

TEST(WavTeeSink, RecordsWhatTheDevicePlayedBetweenSilences) {
  TempDir dir;
  TestPc t;
  FakeDevice device;
  const std::vector<int16_t> a = Ramp(220, 1), b = Ramp(220, 1000);
  {
    WavTeeSink tee(device, t.pc);
    ASSERT_TRUE(tee.RecordTo(dir.File("heard.wav"), nullptr));
    ASSERT_TRUE(tee.Open(22000));
    t.pc.DelayMs(100);  // before the music: silence
    tee.Start();
    EXPECT_TRUE(device.started);
    tee.Queue(a.data(), 220);
    tee.Queue(b.data(), 220);
    EXPECT_EQ(tee.FramesQueued(), 440);
    device.played = 220;  // the device has played the first slice
    t.pc.DelayMs(10);
    EXPECT_EQ(tee.FramesQueued(), 220);
    tee.Stop();  // the second slice is dropped unheard
    t.pc.DelayMs(40);
  }
  const testing::WavSound w = testing::ReadWav(dir.File("heard.wav"));
  EXPECT_EQ(w.rate_hz, 22000);
  ASSERT_EQ(w.Frames(), 150 * 22);
  EXPECT_EQ(testing::Loudness(w, 0, 2200), 0);
  for (int i = 0; i < 440; ++i) ASSERT_EQ(w.samples[2 * 2200 + i], a[i]) << i;
  EXPECT_EQ(testing::Loudness(w, 2200 + 220, w.Frames()), 0);
}

TEST(WavTeeSink, ADeviceThatRanDryIsHeardAsSilence) {
  TempDir dir;
  TestPc t;
  FakeDevice device;
  const std::vector<int16_t> a = Ramp(220, 1), b = Ramp(220, 1000);
  {
    WavTeeSink tee(device, t.pc);
    ASSERT_TRUE(tee.RecordTo(dir.File("heard.wav"), nullptr));
    ASSERT_TRUE(tee.Open(22000));
    tee.Start();
    tee.Queue(a.data(), 220);
    device.played = 220;
    t.pc.DelayMs(500);  // nothing queued: the device played silence
    tee.Queue(b.data(), 220);
    device.played = 440;
    t.pc.DelayMs(10);
  }
  const testing::WavSound w = testing::ReadWav(dir.File("heard.wav"));
  ASSERT_EQ(w.Frames(), 510 * 22);
  for (int i = 0; i < 440; ++i) ASSERT_EQ(w.samples[i], a[i]) << i;
  // The second slice follows the silence, within the device's own buffering of the first.
  const int64_t second = 500 * 22;
  EXPECT_EQ(testing::Loudness(w, 220, second - 100 * 22 - 220), 0);
  int64_t found = -1;
  for (int64_t f = 220; f < w.Frames() && found < 0; ++f)
    if (w.samples[2 * f] == b[0] && w.samples[2 * f + 1] == b[1]) found = f;
  EXPECT_GE(found, second - 100 * 22);
  EXPECT_LE(found, second);
}

TEST(WavTeeSink, WithoutADeviceTheMusicPlaysToTheFileAtThePaceOfTime) {
  TempDir dir;
  TestPc t;
  FakeDevice device;
  device.present = false;
  const std::vector<int16_t> a = Ramp(220, 1);
  {
    WavTeeSink tee(device, t.pc);
    ASSERT_TRUE(tee.RecordTo(dir.File("heard.wav"), nullptr));
    ASSERT_TRUE(tee.Open(22000));  // the player prepares sound all the same
    EXPECT_FALSE(tee.Open(44100));
    tee.Start();
    tee.Queue(a.data(), 220);
    tee.Queue(a.data(), 220);
    EXPECT_EQ(tee.FramesQueued(), 440);
    t.pc.DelayMs(15);
    EXPECT_EQ(tee.FramesQueued(), 440 - 330);
    t.pc.DelayMs(35);
  }
  EXPECT_EQ(device.queued, 0);
  const testing::WavSound w = testing::ReadWav(dir.File("heard.wav"));
  ASSERT_EQ(w.Frames(), 50 * 22);
  for (int i = 0; i < 440; ++i) ASSERT_EQ(w.samples[i], a[i]) << i;
  for (int i = 0; i < 440; ++i) ASSERT_EQ(w.samples[440 + i], a[i]) << i;
  EXPECT_EQ(testing::Loudness(w, 440, w.Frames()), 0);
}

}  // namespace
}  // namespace vz
