#include "host/web/web_front_end.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <string>
#include <utility>

#include "formats/screen_text.h"
#include "host/headless/key_script.h"
#include "host/web/page.h"
#include "host/web/page_place.h"
#include "host/web/web_keys.h"
#include "machine/beam.h"
#include "machine/machine.h"

namespace vz {

namespace {
// A page that fell this far behind (a hidden tab, a busy machine) goes on from where it is
// instead of rushing emulated time to catch up.
constexpr double kMostBehindMs = 250;
// With a fixed clock the program runs this long before the page gets its turn.
constexpr double kFixedClockSliceMs = 30;
constexpr int kKeysPerDelivery = 16;
constexpr double kBlinkPhaseMs = 16 * kFrameNs / 1e6;
constexpr double kNoTimeoutMs = 3'600'000;
constexpr int kRowBytes = kScreenWidth * 3;
}  // namespace

WebFrontEnd::WebFrontEnd(FrontEnd* driver) : driver_(driver) {
  if (driver_) return;
  const std::string keys = page::TakeKeysToPlace();
  if (keys.empty()) return;
  if (std::optional<KeyScript> script = ParseKeyScript(keys, nullptr)) catch_up_.emplace(*script);
}

bool WebFrontEnd::CatchUp(Machine& machine, bool key_request) {
  if (!catch_up_) return false;
  if (!key_request) {
    catch_up_->DeliverTimedKeys(machine);
  } else if (!catch_up_->UsedUp()) {
    catch_up_->DeliverNextKey(machine);
  } else if (machine.KeysBuffered() == 0) {
    // There: from this frame on, the page shows the run at its pace.
    catch_up_.reset();
    started_ = false;
    return false;
  }
  // The page keeps its turns while the keys play.
  const double now = page::NowMs();
  if (now - last_yield_ms_ >= kFixedClockSliceMs) {
    page::Yield();
    last_yield_ms_ = page::NowMs();
  }
  return true;
}

void WebFrontEnd::OnPlace(const Place& place) {
  page::ShowPlace(place);
}

void WebFrontEnd::OnFrame(Machine& machine, const Frame& frame) {
  ++frames_seen_;
  if (CatchUp(machine, false)) {
    latest_ = frame;
    return;
  }
  if (driver_) driver_->OnFrame(machine, frame);
  latest_ = frame;
  KeepPace(frame);
  if (!driver_) DeliverPageKeys(machine);
}

void WebFrontEnd::OnKeyRequest(Machine& machine) {
  if (driver_) {
    driver_->OnKeyRequest(machine);
  } else if (!CatchUp(machine, true)) {
    DeliverPageKeys(machine);
  }
}

void WebFrontEnd::DeliverPageKeys(Machine& machine) {
  WebKey key;
  for (int n = 0; n < kKeysPerDelivery && page::NextKey(key); ++n) {
    if (key.kind == WebKey::Kind::kCtrlBreak) {
      machine.PushCtrlBreak();
    } else if (key.kind == WebKey::Kind::kPcKey) {
      machine.PushKey(key.key);
    }
  }
}

void WebFrontEnd::KeepPace(const Frame& frame) {
  const double frame_ms = static_cast<double>(frame.time_ns) / 1e6;
  double now = page::NowMs();
  if (!started_) {
    started_ = true;
    origin_ms_ = now - frame_ms;
    last_yield_ms_ = now;
    Present(frame, true);  // the first frame shows at once
  }
  if (driver_) {
    // The page gets a turn at every frame, and shows one now and then.
    if (now - last_yield_ms_ < kFixedClockSliceMs) {
      page::Yield();
      return;
    }
    Present(frame, false);
    page::WaitForAnimationFrame();
    last_yield_ms_ = page::NowMs();
    return;
  }
  if (now - (origin_ms_ + frame_ms) > kMostBehindMs) origin_ms_ = now - frame_ms;
  // Ahead of the page's clock, the browser has its turn until the page's clock reaches this
  // frame. A frame that changes the picture is shown and waits for the display's next frame;
  // the others (most of a waiting menu's) only for their own moment, which costs the page less.
  while (origin_ms_ + frame_ms > now) {
    if (!shown_any_ || !LooksAlike(latest_, shown_) || latest_.keyboard_flags != shown_lights_) {
      Present(latest_, false);
      page::WaitForAnimationFrame();
    } else {
      page::WaitMs(origin_ms_ + frame_ms - now);
    }
    now = page::NowMs();
  }
}

void WebFrontEnd::ShowLastScreen(const Frame& last) {
  latest_ = last;
  Present(last, !shown_any_);
}

void WebFrontEnd::WaitForReadAgain(Frame last) {
  // The program is gone; the screen it left keeps blinking as the adapter would.
  const double start_ms = page::NowMs();
  const bool first_phase = last.blink_on;
  for (;;) {
    double timeout_ms = kNoTimeoutMs;
    if (BlinkShows(last)) {
      const double into_phase = std::fmod(page::NowMs() - start_ms, kBlinkPhaseMs);
      timeout_ms = kBlinkPhaseMs - into_phase + 1;
    }
    if (page::WaitForReadAgain(timeout_ms)) return;
    const bool flipped = static_cast<int64_t>((page::NowMs() - start_ms) / kBlinkPhaseMs) % 2 != 0;
    last.blink_on = first_phase != flipped;
    Present(last, false);
  }
}

void WebFrontEnd::Present(const Frame& frame, bool force) {
  // The lamps change with the picture, so that the page draws both in one of its frames.
  if (frame.keyboard_flags != shown_lights_) {
    shown_lights_ = frame.keyboard_flags;
    page::ShowLights(frame.keyboard_flags);
  }
  if (!force && shown_any_ && LooksAlike(frame, shown_)) return;
  shown_ = frame;
  // Only the scan lines that changed are drawn and go to the canvas: a marquee step is one text
  // row of them.
  if (!shown_any_) raster_.Invalidate();
  const std::bitset<kScreenHeight>& changed = raster_.Draw(frame);
  int first = kScreenHeight, last = -1;
  for (int line = 0; line < kScreenHeight; ++line) {
    if (!changed.test(static_cast<std::size_t>(line))) continue;
    first = std::min(first, line);
    last = line;
  }
  shown_any_ = true;
  if (last >= first) {
    const int lines = last - first + 1;
    // The canvas takes RGBA, a dot to a 32-bit word (WebAssembly is little-endian).
    const std::size_t dots = static_cast<std::size_t>(lines) * kScreenWidth;
    rgba_.resize(dots);
    const uint8_t* from = &raster_.image().pixels[static_cast<std::size_t>(first) * kRowBytes];
    for (std::size_t i = 0; i < dots; ++i, from += 3) {
      rgba_[i] = 0xFF000000u | uint32_t{from[2]} << 16 | uint32_t{from[1]} << 8 | from[0];
    }
    page::ShowScanLines(reinterpret_cast<const uint8_t*>(rgba_.data()), first, lines, frame.rows,
                        frame.font_height);
  }
  // The page keeps the screen's text (Ctrl+C copies it, and it says what to press from it):
  // only a change crosses over.
  std::string text = FrameAsText(frame);
  if (text != shown_text_) {
    shown_text_ = std::move(text);
    page::ShowScreenText(shown_text_);
  }
}

}  // namespace vz
