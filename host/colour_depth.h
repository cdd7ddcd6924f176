// How many colours a terminal is sent: shared by the terminal front end, the door and the
// command line.
#pragma once

namespace vz {

enum class ColourDepth {
  kTrueColour,  // colours are 0xRRGGBB
  k256,         // colours are indexes into the terminal's 256-colour palette (16-255)
  // An 8- or 16-colour terminal (the Linux console, screen, a vt100's kin): the 16 text colours
  // in the PC's order, the foreground 0-15 and the background 0-7, which every one of them
  // shows as it should.
  k16,
  // A BBS caller's 16 colours in the PC's order. The foreground is 0-15, with kTermBlink when
  // the cell blinks (the caller's terminal blinks it); the background 0-7.
  kAnsiBbs,
  // The same with iCE colours: the background is 0-15 (bit 7 brightens it) and blinking cells
  // are drawn in their phases.
  kAnsiBbsIce,
};

inline constexpr bool IsAnsiBbs(ColourDepth depth) {
  return depth == ColourDepth::kAnsiBbs || depth == ColourDepth::kAnsiBbsIce;
}

// What the command line asks for; kAuto looks at COLORTERM, the terminfo entry and TERM.
enum class ColourChoice { kAuto, kTrueColour, k256, k16 };

}  // namespace vz
