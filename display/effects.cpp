/*
 * Times its effects by spinning on the display's status bits and by millisecond delays, with no
 * timer of its own. RasterBars moves a bar one line per frame, and RasterBarFrame draws it by
 * counting lines with WaitHorizontalBlank and rewriting one palette entry as the beam descends.
 * Marquee shifts cells in text memory instead. Both test for a key only between steps, so a step
 * always finishes.
 */
#include "display/effects.h"

#include <algorithm>
#include <array>

#include "display/palette.h"
#include "display/screen_images.h"
#include "machine/beam.h"
#include "machine/machine.h"
#include "machine/text.h"
#include "output/pipe_writer.h"
#include "services/music_kit.h"

namespace vz {

namespace {
constexpr uint8_t kScrollLockLight = 0x10;
constexpr int kLights = 3;
constexpr uint8_t kBarEntry = 3;
constexpr uint16_t kBarLowestTop = 190;
// Also the colour range: levels run 0 to 63, the most a six-bit VGA DAC component holds.
constexpr int kBarHalfLines = 64;
// Bright white, bright cyan, cyan, blue and black, all on light grey.
constexpr std::array<std::string_view, 5> kShimmerColours = {
    "\x1b[0;1;47m", "\x1b[36;47m", "\x1b[0;36;47m", "\x1b[34;47m", "\x1b[30;47m",
};
}  // namespace

// Only references are kept, so all five objects must outlive this one.
Effects::Effects(Machine& pc, MusicKit& player, Palette& palette, PipeWriter& writer,
                 const ScreenImage& intro)
    : pc_(pc), player_(player), palette_(palette), writer_(writer), intro_(intro) {}

void Effects::WaitKey() {
  while (!pc_.KeyWaiting()) player_.PlayerPoll();
  pc_.GetKey();
}

void Effects::WaitHorizontalBlank() {
  // Leaves a blank already in progress first; otherwise two quick calls could count the same line
  // twice.
  while ((pc_.ReadInputStatus() & kStatusBlank) != 0) {
  }
  while ((pc_.ReadInputStatus() & kStatusBlank) == 0) {
  }
}

void Effects::WaitRetraceStart() {
  while ((pc_.ReadInputStatus() & kStatusRetrace) != 0) {
  }
  while ((pc_.ReadInputStatus() & kStatusRetrace) == 0) {
  }
}

void Effects::Pause(int16_t n) {
  for (int i = 0; i < 2 * n; ++i) {
    pc_.DelayMs(1);
    player_.PlayerPoll();
  }
}

void Effects::Marquee(uint8_t row, uint8_t first, uint8_t last, uint8_t attr, uint16_t delay_ms,
                      std::string_view text) {
  const Text own = CutText(text);
  // The cells stay inside text memory whatever the caller passes.
  const bool drawn = row >= 1 && row <= kMaxRows && first >= 1 && last >= 1;
  const int last_column = std::min<int>(last, kColumns);
  // With drawn false, row 1 merely gives a valid pointer that is not written through.
  uint8_t* const line = pc_.TextScreen() + Frame::Offset(1, drawn ? row : 1);
  std::size_t next = 0;  // 0-based index of the character to bring in
  do {
    player_.PlayerPoll();
    // The phase shifts the bit through 0x10, 0x20 and 0x40, and carries over to the next call.
    pc_.SetKeyboardFlags(static_cast<uint8_t>(kScrollLockLight << light_phase_));
    light_phase_ = static_cast<uint8_t>((light_phase_ + 1) % kLights);
    pc_.DelayMs(delay_ms);
    WaitRetraceStart();
    if (drawn) {
      // Must run left to right, so each cell is read before it is overwritten.
      for (int col = first; col < last_column; ++col) {
        line[(col - 1) * 2] = line[col * 2];
        line[(col - 1) * 2 + 1] = line[col * 2 + 1];
      }
    }
    player_.PlayerPoll();
    if (drawn) {
      // An empty text brings in blanks.
      line[(last_column - 1) * 2] = own.empty() ? ' ' : static_cast<uint8_t>(own[next]);
      line[(last_column - 1) * 2 + 1] = attr;
    }
    // Five characters give 0 to 4, then 0 again; the guard avoids a modulo by zero.
    if (!own.empty()) next = (next + 1) % own.size();
    player_.PlayerPoll();
  } while (!pc_.KeyWaiting());
}

void Effects::Shimmer(uint8_t column, uint8_t row, std::string_view text, int16_t pause) {
  for (std::string_view colour : kShimmerColours) {
    pc_.MoveCursor(column, row);
    writer_.WritePipe(CutText(Text(colour) + Text(text)));
    Pause(pause);
  }
}

void Effects::RasterBarFrame(uint16_t top) {
  palette_.WaitRetraceEnd();
  pc_.DisableInterrupts();
  for (int i = 0; i < top; ++i) WaitHorizontalBlank();
  // The first poll turns interrupts on again, so the bar's lines are counted with them on.
  for (int level = 0; level < kBarHalfLines; ++level) {
    // Polling before the wait lets the colour change follow the blank's start directly.
    player_.PlayerPoll();
    WaitHorizontalBlank();
    pc_.SetDacEntry(kBarEntry, 3, static_cast<uint8_t>(level), static_cast<uint8_t>(level));
  }
  for (int level = kBarHalfLines - 1; level >= 0; --level) {
    player_.PlayerPoll();
    WaitHorizontalBlank();
    pc_.SetDacEntry(kBarEntry, 1, static_cast<uint8_t>(level), static_cast<uint8_t>(level));
  }
  pc_.EnableInterrupts();
}

void Effects::RasterBars() {
  ShowImage(pc_, intro_);
  palette_.FlashIn(kFlashGrey, 0);
  uint16_t top = 0;
  bool down = true;
  do {
    player_.PlayerPoll();
    if (top == kBarLowestTop) down = false;
    if (top == 0) down = true;
    // Turning at both ends keeps top within 0 to 190: 189, 190, 189.
    top = static_cast<uint16_t>(down ? top + 1 : top - 1);
    RasterBarFrame(top);
  } while (!pc_.KeyWaiting());
  // The last frame left the entry at 1, 0, 0.
  pc_.SetDacEntry(kBarEntry, 30, 30, 35);
  pc_.GetKey();
}

}  // namespace vz
