// The page's sound: slices go to an AudioWorklet (web/audio-worklet.js) through the page's
// script. Browsers start sound only after the reader's first key or click; until then, and
// while the page is hidden, the music keeps its pace unheard, drained by emulated time as in a
// headless run.
#pragma once

#include <cstdint>

#include "host/audio/audio_sink.h"
#include "host/audio/null_audio_sink.h"

namespace vz {

class Machine;

class WebAudioSink : public AudioSink {
 public:
  explicit WebAudioSink(const Machine& machine);
  ~WebAudioSink() override;

  bool Open(int rate_hz) override;
  int64_t FramesQueued() override;
  void Queue(const int16_t* samples, int frames) override;
  void Start() override;
  void Stop() override;

 private:
  // Follows the page: sound allowed and the page shown, or not. True while it plays.
  bool FollowPage();

  NullAudioSink unheard_;
  bool open_ = false;
  bool running_ = false;  // between Start and Stop
  bool live_ = false;     // the worklet plays what is queued
  int64_t sent_ = 0;      // frames queued to the worklet since it last started or stopped
  int64_t reserve_frames_ = 0;
};

}  // namespace vz
