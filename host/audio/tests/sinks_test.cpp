/*
 * Tests the sink that plays against emulated time instead of a device, and the WAV file it records
 * into. Slices are queued by hand, the clock is moved by delays, and the counts of queued, played
 * and starved time are compared with the delay. The recording test reads the finished file back,
 * which requires the sink to be destroyed first.
 */
#include <vector>

#include "formats/wav_file.h"
#include "host/audio/null_audio_sink.h"
#include "host/audio/tests/music_test_support.h"
#include "testing/test_machine.h"

namespace vz {
namespace {

using testing::TempDir;
using testing::TestPc;

TEST(NullAudioSink, PlaysAtThePaceOfEmulatedTime) {
  TestPc t;
  NullAudioSink sink(t.pc);
  ASSERT_TRUE(sink.Open(22000));
  EXPECT_FALSE(sink.Open(44100));  // one rate for the whole run
  // Two samples per frame: 220 frames, or 10 ms at 22000 Hz.
  const std::vector<int16_t> slice(2 * 220, 1000);
  sink.Start();
  sink.Queue(slice.data(), 220);
  sink.Queue(slice.data(), 220);
  EXPECT_EQ(sink.FramesQueued(), 440);
  t.pc.DelayMs(15);
  // 15 ms at 22 frames each is 330 frames.
  EXPECT_EQ(sink.FramesQueued(), 440 - 330);
  t.pc.DelayMs(15);  // ran dry 10 ms ago
  EXPECT_EQ(sink.FramesQueued(), 0);
  EXPECT_EQ(sink.FramesPlayed(), 440);
  EXPECT_EQ(sink.StarvedMs(), 10);
  sink.Stop();
  t.pc.DelayMs(100);  // stopped: silence, not starvation
  // Brings the sink's account up to the present, so starvation wrongly counted after the stop
  // would show.
  sink.CatchUp();
  EXPECT_EQ(sink.StarvedMs(), 10);
}

TEST(NullAudioSink, StopDropsWhatWasQueued) {
  TestPc t;
  NullAudioSink sink(t.pc);
  const std::vector<int16_t> slice(2 * 220, 1000);
  sink.Start();
  sink.Queue(slice.data(), 220);
  // No time has passed since the slice was queued, so none of it counts as played.
  sink.Stop();
  EXPECT_EQ(sink.FramesQueued(), 0);
  t.pc.DelayMs(20);
  EXPECT_EQ(sink.FramesPlayed(), 0);
}

TEST(NullAudioSink, RecordsTheWholeTimelineIntoTheWavFile) {
  TempDir dir;
  TestPc t;
  {
    NullAudioSink sink(t.pc);
    ASSERT_TRUE(sink.RecordTo(dir.File("out.wav"), nullptr));
    t.pc.DelayMs(100);  // silence before anything plays
    std::vector<int16_t> slice(2 * 220);
    // Left samples rise and right ones fall, so swapped channels or a shifted start would be
    // noticed.
    for (std::size_t i = 0; i < slice.size(); ++i) slice[i] = static_cast<int16_t>(i % 2 ? -i : i);
    sink.Start();
    sink.Queue(slice.data(), 220);
    t.pc.DelayMs(50);
  }  // destroying the sink plays out to the present moment and finishes the file
  const testing::WavSound w = testing::ReadWav(dir.File("out.wav"));
  EXPECT_EQ(w.rate_hz, 22000);
  EXPECT_EQ(w.channels, 2);
  ASSERT_EQ(w.Frames(), 150 * 22);
  EXPECT_EQ(testing::Loudness(w, 0, 2200), 0);
  // Music starts at frame 2200, after 100 ms; index 2 of the slice is the left sample of its
  // second frame.
  EXPECT_EQ(w.samples[2 * 2200 + 2], 2);
  EXPECT_EQ(w.samples[2 * 2200 + 3], -3);
  EXPECT_EQ(testing::Loudness(w, 2200 + 220, w.Frames()), 0);
}

TEST(WavFile, ReportsAFileThatCannotBeWritten) {
  WavFile wav;
  std::string error;
  EXPECT_FALSE(wav.Create("/nonexistent-dir/x.wav", 22000, &error));
  EXPECT_NE(error.find("/nonexistent-dir/x.wav"), std::string::npos);
  // Writing and closing after a failed Create must do no harm.
  wav.Write(nullptr, 0);
  wav.Close();
}

}  // namespace
}  // namespace vz
