/*
 * Stands in for a sound device by playing against the machine's clock. CatchUp works out the
 * frames due since the sink was made, takes them from the queue, fills any gap with silence and
 * sends both to the WAV file if one is open. Queue, Start, Stop, FramesQueued and FinishRecording
 * call it first, so that time already past is settled under the old state.
 */
#include "host/audio/null_audio_sink.h"

#include <algorithm>
#include <cstddef>

#include "machine/machine.h"

namespace vz {

NullAudioSink::NullAudioSink(const Machine& machine, int rate_hz)
    : machine_(machine), origin_ns_(machine.NowNs()), rate_hz_(rate_hz) {}

NullAudioSink::~NullAudioSink() {
  FinishRecording(nullptr);
}

bool NullAudioSink::FinishRecording(std::string* error) {
  CatchUp();
  return wav_.Close(error);
}

bool NullAudioSink::RecordTo(const std::string& wav_path, std::string* error) {
  return wav_.Create(wav_path, rate_hz_, error);
}

bool NullAudioSink::Open(int rate_hz) {
  // One rate for the whole timeline (and the WAV file): the magazine's own.
  return rate_hz == rate_hz_;
}

void NullAudioSink::CatchUp() {
  const int64_t elapsed_ns = machine_.NowNs() - origin_ns_;
  // Counting from the origin, not from the last call, keeps rounding from adding up: 10 ms at
  // 22000 Hz is 220 frames.
  const int64_t due = elapsed_ns * rate_hz_ / 1'000'000'000;
  int64_t frames = due - frames_due_;
  if (frames <= 0) return;
  frames_due_ = due;
  const int64_t from_queue = std::min<int64_t>(frames, static_cast<int64_t>(queue_.size() / 2));
  if (from_queue > 0) {
    const auto samples = static_cast<std::ptrdiff_t>(from_queue * 2);  // within the queue
    scratch_.assign(queue_.begin(), queue_.begin() + samples);
    queue_.erase(queue_.begin(), queue_.begin() + samples);
    wav_.Write(scratch_.data(), from_queue);
    frames_played_ += from_queue;
    frames -= from_queue;
  }
  if (frames > 0) {
    wav_.WriteSilence(frames);
    // Silence before Start or after Stop is no starvation.
    if (running_) frames_starved_ += frames;
  }
}

int64_t NullAudioSink::FramesQueued() {
  CatchUp();
  return static_cast<int64_t>(queue_.size() / 2);
}

void NullAudioSink::Queue(const int16_t* samples, int frames) {
  CatchUp();
  queue_.insert(queue_.end(), samples, samples + static_cast<std::ptrdiff_t>(frames) * 2);
}

void NullAudioSink::Start() {
  CatchUp();
  running_ = true;
}

void NullAudioSink::Stop() {
  CatchUp();
  running_ = false;
  queue_.clear();
}

int64_t NullAudioSink::StarvedMs() const {
  return frames_starved_ * 1000 / rate_hz_;
}

}  // namespace vz
