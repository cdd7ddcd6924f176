// How much a front end reads of what is typed or sent to it in one frame.
#pragma once

#include <cstdint>

namespace vz {

// Typed bytes taken in per frame, at most: a flood (a paste without end, a stuck key repeat at
// full speed) must not keep keys waiting for ever, which would hold emulated time, the screen
// and the music still. What the BIOS buffer cannot hold is dropped, as it always was.
inline constexpr uint64_t kInputBytesPerFrame = 1024;

}  // namespace vz
