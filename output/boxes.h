// Framed boxes and banners drawn through the pipe-code writer: the raised panel the main menu
// grows, the single-line frame with graded edges, and the banner that flashes in four colours.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace vz {

class Machine;
class PipeWriter;
class MusicKit;

// Eight schemes of four pipe-code letters, brightest first.
inline constexpr std::array<std::array<char, 4>, 8> kColourSchemes = {{
    {'W', 'C', 'c', 'D'},
    {'W', 'R', 'r', 'D'},
    {'W', 'W', 'w', 'D'},
    {'W', 'G', 'g', 'D'},
    {'C', 'B', 'b', 'D'},
    {'W', 'M', 'm', 'D'},
    {'W', 'Y', 'y', 'D'},
    {'C', 'c', 'm', 'D'},
}};

// Where a box stands: X, Y its top-left cell, W the face width (1 or more), H the inner rows
// (1 or more), scheme 1-8.
struct BoxPlace {
  uint8_t x = 1;
  uint8_t y = 1;
  uint8_t width = 1;
  uint8_t height = 1;
  uint8_t scheme = 1;
  bool shadow = false;
};

// A raised block panel lit from the top left; feeds the music while it draws.
void DrawBox(Machine& pc, PipeWriter& writer, MusicKit& player, const BoxPlace& box);
// A single-line frame whose top and bottom edges run through the scheme's colours.
void DrawFrame(Machine& pc, PipeWriter& writer, const BoxPlace& box);
// The text written four times at (x, y), darkest colour first, waiting delay_ms after each.
void FlashBanner(Machine& pc, PipeWriter& writer, uint8_t x, uint8_t y, std::string_view text,
                 uint16_t delay_ms, uint8_t scheme);

}  // namespace vz
