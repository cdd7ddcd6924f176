// The page around the program: the calls into the page's script (web/page.js), which holds the
// canvas, the keyboard queue, the lamps, the buttons and the Web Audio graph. Only the web
// front end and the web audio sink use these.
#pragma once

#include <cstdint>
#include <string>

#include "host/web/web_keys.h"

namespace vz::page {

// The page's clock in milliseconds (performance.now: from the start of the page's loading).
double NowMs();

// Gives the browser its turn until its next animation frame (the program's stack is kept).
void WaitForAnimationFrame();
// Gives the browser its turn and comes back as soon as it has had it.
void Yield();
// Gives the browser its turn for `ms` milliseconds (while the page is hidden, until it is shown
// again).
void WaitMs(double ms);
// Gives the browser its turn until the reader asks for the magazine again or `timeout_ms`
// passes; true when they asked.
bool WaitForReadAgain(double timeout_ms);

// Copies scan lines [first_line, first_line + lines) of a 720-pixel-wide RGBA picture to the
// screen; `rows` and `font_height` say how the text screen is laid out.
void ShowScanLines(const uint8_t* rgba, int first_line, int lines, int rows, int font_height);
// The keyboard lights: BIOS flag byte, bit 4 Scroll, 5 Num, 6 Caps Lock.
void ShowLights(uint8_t keyboard_flags);
// What the run is doing, for the page and its tests: "running", "ended" or "stopped" (a fixed
// clock run that reached its limit), with the exit code when it ended and the emulated time.
void ShowRunState(const char* state, int exit_code, double emulated_ms, uint64_t frames);
// The text of the screen shown, when it changes: the shown rows in UTF-8, one line each.
void ShowScreenText(const std::string& text);

// The next key the page took for the PC, if any. The page asks TranslateWebKey (through
// vz_web_key) at each keydown whether a key is the PC's, and queues only those.
bool NextKey(WebKey& key);

// --- Web Audio: an AudioWorklet plays what the program queues ---
// Whether this browser can play sound at all (the page starts it at the first key or click).
bool AudioAvailable(int rate_hz);
// Whether sound is playing now: started by the reader, its worklet ready, the page visible.
bool AudioLive();
// Frames the worklet has played of what was queued since the last AudioStop.
double AudioFramesPlayed();
void AudioQueue(const int16_t* samples, int frames);
void AudioStart();
void AudioStop();

}  // namespace vz::page
