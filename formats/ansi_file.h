// A frame as an ANSI art file: code page 437 bytes and the colour sequences a DOS ANSI driver
// understands, with a SAUCE record (ANSi, 80 columns, the rows) after an end-of-file mark.
#pragma once

#include <string>

#include "machine/frame.h"

namespace vz {

// The file for the shown rows. Drawn on a cleared screen by a driver that wraps at once after
// column 80, as DOS does (and as `vortzine --type` does), it gives back every cell, with two
// exceptions no such driver can draw: the bottom-right cell comes back as a space in its own
// colours (writing any character there scrolls the screen), and a cell holding a byte the
// driver acts on (7, 8, 10, 12, 13, 26, 27) comes back as a space.
std::string FrameAsAnsi(const Frame& frame);

}  // namespace vz
