// The eight colours in ANSI's order and the PC's: ANSI numbers them red-green-blue (bit 0 red),
// the PC blue-green-red (bit 0 blue), so blue and red change places, and so do cyan and brown.
// Swapping twice gives back what was there: the one table turns either order into the other.
#pragma once

#include <array>
#include <cstdint>

namespace vz {

inline constexpr std::array<uint8_t, 8> kAnsiColourOrder = {0, 4, 2, 6, 1, 5, 3, 7};

// The ANSI colour digit (of 30-37 and 40-47) for PC colour 0-7.
inline constexpr uint8_t AnsiColourOfPc(int pc_colour) {
  return kAnsiColourOrder[pc_colour & 7];
}

// The PC colour for an ANSI colour digit 0-7.
inline constexpr uint8_t PcColourOfAnsi(int ansi_digit) {
  return kAnsiColourOrder[ansi_digit & 7];
}

static_assert([] {
  for (int c = 0; c < 8; ++c) {
    if (PcColourOfAnsi(AnsiColourOfPc(c)) != c) return false;
  }
  return true;
}());

}  // namespace vz
