// The VGA's 8x16 and 8x8 character sets in code page 437 order, built from Debian's console
// fonts when the program is built. Each glyph is one byte a scan line, bit 7 the leftmost dot.
#pragma once

#include <array>
#include <cstdint>

namespace vz {

extern const std::array<std::array<uint8_t, 16>, 256> kVgaFont8x16;
extern const std::array<std::array<uint8_t, 8>, 256> kVgaFont8x8;

}  // namespace vz
