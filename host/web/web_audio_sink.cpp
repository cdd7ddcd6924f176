#include "host/web/web_audio_sink.h"

#include <algorithm>

#include "host/web/page.h"

namespace vz {

namespace {
// The program runs in bursts, one at each of the display's frames, up to a frame ahead of the
// page's clock, and hears what the worklet played a few milliseconds late. The worklet keeps
// this much more than the player asks for, so that neither leaves it dry.
constexpr int kPacingReserveMs = 40;
}  // namespace

WebAudioSink::WebAudioSink(const Machine& machine) : unheard_(machine) {}

WebAudioSink::~WebAudioSink() {
  if (live_) page::AudioStop();
}

bool WebAudioSink::Open(int rate_hz) {
  open_ = unheard_.Open(rate_hz) && page::AudioAvailable(rate_hz);
  reserve_frames_ = int64_t{rate_hz} * kPacingReserveMs / 1000;
  return open_;
}

bool WebAudioSink::FollowPage() {
  if (!open_) return false;
  const bool live = page::AudioLive();
  if (live == live_) return live_;
  live_ = live;
  sent_ = 0;
  if (live_) {
    // What the worklet still held from before is dropped: the music goes on from here.
    if (running_) {
      page::AudioStart();
    } else {
      page::AudioStop();
    }
  }
  return live_;
}

int64_t WebAudioSink::FramesQueued() {
  if (!FollowPage()) return unheard_.FramesQueued();
  const int64_t unplayed = sent_ - static_cast<int64_t>(page::AudioFramesPlayed());
  return std::max<int64_t>(0, unplayed - reserve_frames_);
}

void WebAudioSink::Queue(const int16_t* samples, int frames) {
  if (!FollowPage()) {
    unheard_.Queue(samples, frames);
    return;
  }
  page::AudioQueue(samples, frames);
  sent_ += frames;
}

void WebAudioSink::Start() {
  running_ = true;
  unheard_.Start();
  if (!FollowPage()) return;
  sent_ = 0;
  page::AudioStart();
}

void WebAudioSink::Stop() {
  running_ = false;
  unheard_.Stop();
  if (!FollowPage()) return;
  sent_ = 0;
  page::AudioStop();
}

}  // namespace vz
