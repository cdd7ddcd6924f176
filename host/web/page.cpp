// The calls into the page's script. Each is a few lines of JavaScript handing over to
// `Module.vzPage` (web/page.js), so that what the page does stays in the page's own file.
#include "host/web/page.h"

#include <emscripten.h>

// clang-format off
EM_JS(double, vz_page_now_ms, (), { return performance.now(); });

// `handleSleep` unwinds the C++ stack and lets the event loop run; calling `wakeUp` rewinds it, so
// to the caller this looks like an ordinary blocking call. Without the unwinding the browser would
// get no turn while the program waits.
EM_JS(void, vz_page_wait_frame, (), {
  Asyncify.handleSleep(function(wakeUp) { Module.vzPage.onNextFrame(wakeUp); });
});

EM_JS(void, vz_page_yield, (), {
  Asyncify.handleSleep(function(wakeUp) { Module.vzPage.onYield(wakeUp); });
});

EM_JS(void, vz_page_wait_ms, (double ms), {
  Asyncify.handleSleep(function(wakeUp) { Module.vzPage.onTimeout(ms, wakeUp); });
});

// The number passed to `wakeUp` becomes the result of `handleSleep`, so the `return` in front of
// it is what carries the answer back to C++.
EM_JS(int, vz_page_wait_read_again, (double timeout_ms), {
  return Asyncify.handleSleep(function(wakeUp) {
    Module.vzPage.onReadAgain(timeout_ms, function(asked) { wakeUp(asked ? 1 : 0); });
  });
});

// `rgba` points at the first line to show, not at the top of the picture: the view starts there
// and `first_line` only tells the page where it goes. 16 lines make 720 * 4 * 16 = 46080 bytes.
// `subarray` makes a view of the program's memory, not a copy.
EM_JS(void, vz_page_show_lines, (const uint8_t* rgba, int first_line, int lines, int rows,
                                 int font_height), {
  Module.vzPage.showScanLines(HEAPU8.subarray(rgba, rgba + 720 * 4 * lines), first_line, lines,
                              rows, font_height);
});

EM_JS(void, vz_page_show_lights, (int flags), { Module.vzPage.showLights(flags); });

EM_JS(void, vz_page_show_run_state, (const char* state, int exit_code, double emulated_ms,
                                     double frames), {
  Module.vzPage.showRunState(UTF8ToString(state), exit_code, emulated_ms, frames);
});

EM_JS(void, vz_page_show_text, (const char* text), {
  Module.vzPage.showScreenText(UTF8ToString(text));
});

EM_JS(int, vz_page_next_key, (), { return Module.vzPage.nextKey(); });

EM_JS(int, vz_page_audio_available, (int rate_hz), {
  return Module.vzPage.audio.available(rate_hz) ? 1 : 0;
});
EM_JS(int, vz_page_audio_live, (), { return Module.vzPage.audio.live() ? 1 : 0; });
EM_JS(double, vz_page_audio_played, (), { return Module.vzPage.audio.framesPlayed(); });
// `samples` is a byte address, while `HEAP16` counts in 16-bit elements, hence the shift by one.
// Each frame is two samples, so 512 frames span 1024 elements.
EM_JS(void, vz_page_audio_queue, (const int16_t* samples, int frames), {
  Module.vzPage.audio.queue(HEAP16.subarray(samples >> 1, (samples >> 1) + frames * 2));
});
EM_JS(void, vz_page_audio_start, (), { Module.vzPage.audio.start(); });
EM_JS(void, vz_page_audio_stop, (), { Module.vzPage.audio.stop(); });
// clang-format on

namespace vz::page {

namespace {
// Keys cross to the page and back as one number: kind, character and scan code.
int EncodeKey(const WebKey& key) {
  // The kind sits from bit 16 up, the character in bits 8 to 15, the scan code in bits 0 to 7:
  // kind 1, character 0x61 and scan 0x1E give 0x1611E.
  return static_cast<int>(key.kind) << 16 | key.key.character << 8 | key.key.scan;
}
WebKey DecodeKey(int code) {
  // The casts to `uint8_t` drop the higher fields: 0x1611E >> 8 is 0x161, which leaves character
  // 0x61.
  return WebKey{static_cast<WebKey::Kind>(code >> 16),
                PcKey{static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code)}};
}
}  // namespace

double NowMs() {
  return vz_page_now_ms();
}

void WaitForAnimationFrame() {
  vz_page_wait_frame();
}

void Yield() {
  vz_page_yield();
}

void WaitMs(double ms) {
  vz_page_wait_ms(ms);
}

bool WaitForReadAgain(double timeout_ms) {
  return vz_page_wait_read_again(timeout_ms) != 0;
}

void ShowScanLines(const uint8_t* rgba, int first_line, int lines, int rows, int font_height) {
  vz_page_show_lines(rgba, first_line, lines, rows, font_height);
}

void ShowLights(uint8_t keyboard_flags) {
  vz_page_show_lights(keyboard_flags);
}

void ShowRunState(const char* state, int exit_code, double emulated_ms, uint64_t frames) {
  // The count crosses as a double, a plain JavaScript number, exact up to 2^53.
  vz_page_show_run_state(state, exit_code, emulated_ms, static_cast<double>(frames));
}

void ShowScreenText(const std::string& text) {
  vz_page_show_text(text.c_str());
}

bool NextKey(WebKey& key) {
  const int code = vz_page_next_key();
  // A negative code means no key is waiting; `key` is then left as it was.
  if (code < 0) return false;
  key = DecodeKey(code);
  return true;
}

bool AudioAvailable(int rate_hz) {
  return vz_page_audio_available(rate_hz) != 0;
}

bool AudioLive() {
  return vz_page_audio_live() != 0;
}

double AudioFramesPlayed() {
  return vz_page_audio_played();
}

void AudioQueue(const int16_t* samples, int frames) {
  vz_page_audio_queue(samples, frames);
}

void AudioStart() {
  vz_page_audio_start();
}

void AudioStop() {
  vz_page_audio_stop();
}

}  // namespace vz::page

// The page's keydown handler: the encoded PC key, or -1 for a key the browser keeps.
extern "C" EMSCRIPTEN_KEEPALIVE int vz_web_key(const char* key, int ctrl, int alt) {
  const vz::WebKey translated = vz::TranslateWebKey(key, ctrl != 0, alt != 0);
  // -1 is kept apart from real keys because `EncodeKey` gives no negative number for a
  // non-negative kind.
  if (translated.kind == vz::WebKey::Kind::kNone) return -1;
  return vz::page::EncodeKey(translated);
}
