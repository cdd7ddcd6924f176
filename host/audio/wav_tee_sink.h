// An output that also records what it plays into a WAV file, in real time: the slices the
// device took from its queue, and silence wherever it had nothing to play (before the music
// starts, while it starves, after it stops). With no device it plays to nobody at the pace of
// the machine's time, so that the recording still holds the music.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "formats/wav_file.h"
#include "host/audio/audio_sink.h"

namespace vz {

class Machine;

class WavTeeSink : public AudioSink {
 public:
  // The timeline starts at the machine's present moment; the WAV file runs at `rate_hz`.
  WavTeeSink(AudioSink& device, const Machine& machine, int rate_hz = 22000);
  // Writes what has been heard up to now and finishes the file. Destroy it before the device.
  ~WavTeeSink() override;

  bool RecordTo(const std::string& wav_path, std::string* error);
  // Writes what has been heard up to now and finishes the WAV file. False, with `error` set,
  // when any of it could not be written.
  bool FinishRecording(std::string* error);
  // A tee recording into `wav_path`, or null (with `error` set) when the file cannot be made.
  static std::unique_ptr<WavTeeSink> Make(AudioSink& device, const Machine& machine,
                                          const std::string& wav_path, std::string* error);

  bool Open(int rate_hz) override;
  int64_t FramesQueued() override;
  void Queue(const int16_t* samples, int frames) override;
  void Start() override;
  void Stop() override;

  // Brings the file up to the present moment.
  void CatchUp();
  int64_t FramesWritten() const { return wav_.FramesWritten(); }

 private:
  void Hear(int64_t frames);
  int64_t NowFrames() const;
  void WriteSilenceUpTo(int64_t frame);

  AudioSink& device_;
  const Machine& machine_;
  int rate_hz_ = 22000;
  int64_t origin_ns_ = 0;
  bool device_open_ = false;
  bool open_ = false;
  bool running_ = false;
  int64_t queued_total_ = 0;     // frames handed to the device, ever
  int64_t taken_total_ = 0;      // of those, frames it has played or dropped
  int64_t heard_frames_ = 0;     // frames of the timeline written: sound and silence
  std::deque<int16_t> pending_;  // queued and not yet played
  WavFile wav_;
  std::vector<int16_t> scratch_;
};

}  // namespace vz
