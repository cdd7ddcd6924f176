// What every fuzz input must leave true: the cursor stays on the screen and the parser in range.
#pragma once

#include <cstdlib>

#include "machine/machine.h"
#include "output/ansi_terminal.h"

namespace vz::fuzz {

inline void CheckInvariants(const Machine& pc, const AnsiTerminal& ansi) {
  const bool cursor_on_screen = pc.CursorColumn() >= 1 && pc.CursorColumn() <= kColumns &&
                                pc.CursorRow() >= 1 && pc.CursorRow() <= pc.ConsoleRows();
  const bool parser_in_range =
      ansi.PendingCount() <= AnsiTerminal::kPendingLimit && ansi.ParamCount() >= 1 &&
      ansi.ParamCount() <= AnsiTerminal::kParamCount && static_cast<int>(ansi.State()) <= 4;
  if (!cursor_on_screen || !parser_in_range) std::abort();
}

}  // namespace vz::fuzz
