// The output of headless runs: plays queued sound at the pace of emulated time, hears it only
// into an optional WAV file, and counts the time the music found nothing queued.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "formats/wav_file.h"
#include "host/audio/audio_sink.h"

namespace vz {

class Machine;

class NullAudioSink : public AudioSink {
 public:
  // Time is heard from the machine's present moment on, at this rate; Open accepts only it.
  explicit NullAudioSink(const Machine& machine, int rate_hz = 22000);
  // Plays out up to the present moment and finishes the WAV file.
  ~NullAudioSink() override;

  // Records what would have been heard, from the start, into this WAV file.
  bool RecordTo(const std::string& wav_path, std::string* error);
  // Writes what has been heard up to now and finishes the WAV file. False, with `error` set,
  // when any of it could not be written.
  bool FinishRecording(std::string* error);

  bool Open(int rate_hz) override;
  int64_t FramesQueued() override;
  void Queue(const int16_t* samples, int frames) override;
  void Start() override;
  void Stop() override;

  // Plays out everything due up to the present moment.
  void CatchUp();
  // Frames of music played (taken from the queue).
  int64_t FramesPlayed() const { return frames_played_; }
  // Emulated milliseconds in which the music ran but nothing was queued.
  int64_t StarvedMs() const;

 private:
  const Machine& machine_;
  int64_t origin_ns_ = 0;
  int rate_hz_ = 22000;
  bool running_ = false;
  int64_t frames_due_ = 0;  // output frames elapsed since the origin, played so far
  std::deque<int16_t> queue_;
  int64_t frames_played_ = 0;
  int64_t frames_starved_ = 0;
  WavFile wav_;
  std::vector<int16_t> scratch_;
};

}  // namespace vz
