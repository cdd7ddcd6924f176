// The CRT beam of VGA mode 3 (the same in 80x50): status port bits as a pure function of time.
#pragma once

#include <cstdint>

namespace vz {

// All times are emulated nanoseconds since power-on.
inline constexpr int64_t kLineNs = 31777;                      // one scan line
inline constexpr int kLinesPerFrame = 449;                     // 400 visible + blanking
inline constexpr int64_t kFrameNs = kLineNs * kLinesPerFrame;  // 14.268 ms, 70.087 Hz
inline constexpr int kVisibleLines = 400;
inline constexpr int kRetraceFirstLine = 412;  // vertical retrace: lines 412 and 413
inline constexpr int kRetraceEndLine = 414;
inline constexpr int kCharsPerLine = 100;  // 80 shown, 20 of horizontal blanking
inline constexpr int kShownChars = 80;
// Where the horizontal blanking starts inside a line (80 of 100 character times).
inline constexpr int64_t kDisplayEndNs = kLineNs * kShownChars / kCharsPerLine;

inline constexpr uint8_t kStatusBlank = 0x01;    // display blanked (horizontal or vertical)
inline constexpr uint8_t kStatusRetrace = 0x08;  // vertical retrace in progress

struct BeamPosition {
  int64_t frame = 0;  // frames since power-on
  int line = 0;       // 0..448
  int64_t in_line_ns = 0;
};

BeamPosition BeamAt(int64_t t_ns);

// The input status byte (port 3DAh) at time t.
uint8_t StatusAt(int64_t t_ns);

// The first time after t at which bit 0 or bit 3 of the status byte changes.
int64_t NextStatusChange(int64_t t_ns);

}  // namespace vz
