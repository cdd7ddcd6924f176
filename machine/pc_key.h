// Keys as the PC keyboard buffer holds them: a character code and a scan code.
#pragma once

#include <cstdint>

namespace vz {

// A key in the BIOS buffer. Keys without a character (arrows, F keys) have character 0; GetKey
// then returns 0 and keeps the scan code for the next call.
struct PcKey {
  uint8_t character = 0;
  uint8_t scan = 0;
  bool operator==(const PcKey&) const = default;
};

namespace scan {
inline constexpr uint8_t kEscape = 1, kBackspace = 14, kTab = 15, kEnter = 28, kSpace = 57;
inline constexpr uint8_t kF1 = 59, kF10 = 68;
inline constexpr uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79,
                         kDown = 80, kPgDn = 81, kIns = 82, kDel = 83;
}  // namespace scan

// The characters of keys that have one.
namespace ascii {
inline constexpr uint8_t kBackspace = 8, kEnter = 13, kEscape = 27;
}  // namespace ascii

inline constexpr PcKey CharKey(uint8_t c) {
  return PcKey{c, 0};
}
inline constexpr PcKey ExtendedKey(uint8_t scan_code) {
  return PcKey{0, scan_code};
}

}  // namespace vz
