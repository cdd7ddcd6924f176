// What a terminal can do, read from its terminfo entry: whether it can place the cursor at all,
// its second screen, its colours and the cursor's shape.
#pragma once

#include <string>

#include "host/colour_depth.h"

namespace vz {

// As made, an xterm-like terminal: what nearly every terminal today is.
struct TerminalCaps {
  bool known = false;                        // the terminfo entry was found
  bool cursor_addressing = true;             // cup: without it no full-screen program can run
  std::string enter_screen = "\x1b[?1049h";  // smcup; empty where there is no second screen
  std::string leave_screen = "\x1b[?1049l";  // rmcup
  bool direct_colour = false;                // the RGB or Tc flag, or 2^24 colours
  int colours = 256;                         // colors; -1 where the entry gives none
  bool cursor_style = true;                  // Ss: the cursor's shape can be set (DECSCUSR)
};

// Reads the entry for a TERM value. A TERM without an entry (or none at all) is taken for an
// xterm-like one.
TerminalCaps ReadTerminalCaps(const std::string& term);

// What the command line asks for; otherwise 24-bit colour where COLORTERM says so, where the
// entry has it or TERM ends in -direct; the 16 colours where the entry has fewer than 256 (the
// Linux console, screen, vt100); otherwise the 256-colour palette.
ColourDepth ChooseDepth(ColourChoice choice, const TerminalCaps& caps, const std::string& colorterm,
                        const std::string& term);

}  // namespace vz
