#include "host/audio/wav_tee_sink.h"

#include <algorithm>
#include <cstddef>

#include "machine/machine.h"

namespace vz {

namespace {
// A playing device takes sound a little before it is heard (its own buffer): silence is written
// only once the device has been short of sound for longer than this.
constexpr int64_t kDeviceSlackMs = 100;
}  // namespace

WavTeeSink::WavTeeSink(AudioSink& device, const Machine& machine, int rate_hz)
    : device_(device), machine_(machine), rate_hz_(rate_hz), origin_ns_(machine.NowNs()) {}

WavTeeSink::~WavTeeSink() {
  FinishRecording(nullptr);
}

bool WavTeeSink::FinishRecording(std::string* error) {
  if (!wav_.IsOpen()) return true;
  CatchUp();
  // The device is closing: what it still held back is not heard, and the timeline ends now.
  WriteSilenceUpTo(NowFrames());
  return wav_.Close(error);
}

bool WavTeeSink::RecordTo(const std::string& wav_path, std::string* error) {
  return wav_.Create(wav_path, rate_hz_, error);
}

std::unique_ptr<WavTeeSink> WavTeeSink::Make(AudioSink& device, const Machine& machine,
                                             const std::string& wav_path, std::string* error) {
  auto tee = std::make_unique<WavTeeSink>(device, machine);
  if (!tee->RecordTo(wav_path, error)) return nullptr;
  return tee;
}

bool WavTeeSink::Open(int rate_hz) {
  CatchUp();
  // One rate for the whole timeline (and the file): the magazine's own.
  if (rate_hz != rate_hz_) return false;
  open_ = true;
  device_open_ = device_.Open(rate_hz);
  return true;
}

void WavTeeSink::Hear(int64_t frames) {
  frames = std::min<int64_t>(frames, static_cast<int64_t>(pending_.size() / 2));
  if (frames <= 0) return;
  const auto samples = static_cast<std::ptrdiff_t>(frames * 2);  // within what is pending
  scratch_.assign(pending_.begin(), pending_.begin() + samples);
  pending_.erase(pending_.begin(), pending_.begin() + samples);
  wav_.Write(scratch_.data(), frames);
  heard_frames_ += frames;
  taken_total_ += frames;
}

int64_t WavTeeSink::NowFrames() const {
  return (machine_.NowNs() - origin_ns_) * rate_hz_ / 1'000'000'000;
}

void WavTeeSink::WriteSilenceUpTo(int64_t frame) {
  const int64_t silent = frame - heard_frames_;
  if (silent <= 0) return;
  wav_.WriteSilence(silent);
  heard_frames_ += silent;
}

void WavTeeSink::CatchUp() {
  const int64_t now_frames = NowFrames();
  if (device_open_) {
    Hear(queued_total_ - device_.FramesQueued() - taken_total_);
  } else if (running_) {
    // Nobody listens: the queue plays at the pace of time.
    Hear(now_frames - heard_frames_);
  }
  const int64_t slack = device_open_ && running_ ? rate_hz_ * kDeviceSlackMs / 1000 : 0;
  WriteSilenceUpTo(now_frames - slack);
}

int64_t WavTeeSink::FramesQueued() {
  CatchUp();
  return device_open_ ? device_.FramesQueued() : static_cast<int64_t>(pending_.size() / 2);
}

void WavTeeSink::Queue(const int16_t* samples, int frames) {
  if (!open_ || frames <= 0) return;
  CatchUp();
  if (device_open_) device_.Queue(samples, frames);
  pending_.insert(pending_.end(), samples, samples + static_cast<std::ptrdiff_t>(frames) * 2);
  queued_total_ += frames;
}

void WavTeeSink::Start() {
  CatchUp();
  if (device_open_) device_.Start();
  running_ = true;
}

void WavTeeSink::Stop() {
  CatchUp();
  if (device_open_) device_.Stop();
  running_ = false;
  // What was still queued is dropped, never heard.
  taken_total_ = queued_total_;
  pending_.clear();
}

}  // namespace vz
