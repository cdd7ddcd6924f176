// What every fuzz input must leave true: the cursor stays on the screen after every byte, and
// whatever came before, the driver comes back to text and to attribute 7 with a complete ESC[0m.
#pragma once

#include <cstdlib>
#include <string_view>

#include "machine/machine.h"
#include "output/ansi_terminal.h"

namespace vz::fuzz {

inline void CheckCursor(const Machine& pc) {
  const bool on_screen = pc.CursorColumn() >= 1 && pc.CursorColumn() <= kColumns &&
                         pc.CursorRow() >= 1 && pc.CursorRow() <= pc.ConsoleRows();
  if (!on_screen) std::abort();
}

// A "z" ends any sequence in progress (an unknown final byte, or the byte after a lone ESC);
// then ESC[0m must give attribute 7, ESC[H must home the cursor, and an x must be drawn there.
inline void CheckComesBack(Machine& pc, AnsiTerminal& ansi) {
  for (char byte : std::string_view("z\x1b[0m")) ansi.AnsiPut(static_cast<uint8_t>(byte));
  if (pc.CurrentAttr() != 7) std::abort();
  for (char byte : std::string_view("\x1b[Hx")) ansi.AnsiPut(static_cast<uint8_t>(byte));
  if (pc.CharAt(1, 1) != 'x' || pc.AttrAt(1, 1) != 7 || pc.CursorColumn() != 2 ||
      pc.CursorRow() != 1) {
    std::abort();
  }
  CheckCursor(pc);
}

}  // namespace vz::fuzz
