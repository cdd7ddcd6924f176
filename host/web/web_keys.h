// What a key pressed on the page means to the emulated PC: the browser's KeyboardEvent.key
// names and characters as PC keys.
#pragma once

#include <string_view>

#include "machine/pc_key.h"

namespace vz {

struct WebKey {
  enum class Kind {
    kNone,       // nothing for the PC: the browser keeps it (F11, F12, Alt combinations...)
    kPcKey,      // a key for the BIOS buffer
    kCtrlBreak,  // Ctrl-C, Ctrl+Pause
  };
  Kind kind = Kind::kNone;
  PcKey key{};
};

// A keydown as the browser reports it: `key` is KeyboardEvent.key ("ArrowUp", "Enter", "a",
// "é"). Keys without a character become 0 and their scan code; Enter, Escape, Backspace and Tab
// their control codes; Ctrl with a letter its control code (Ctrl-C is Ctrl-Break); a printable
// character its code page 437 byte. Characters code page 437 cannot show give nothing.
WebKey TranslateWebKey(std::string_view key, bool ctrl, bool alt);

}  // namespace vz
