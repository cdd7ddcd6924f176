// How many colours a terminal is sent: shared by the terminal front end and the command line.
#pragma once

namespace vz {

enum class ColourDepth {
  kTrueColour,  // colours are 0xRRGGBB
  k256,         // colours are indexes into the terminal's 256-colour palette (16-255)
};

// What the command line asks for; kAuto looks at COLORTERM, the terminfo entry and TERM.
enum class ColourChoice { kAuto, kTrueColour, k256 };

}  // namespace vz
