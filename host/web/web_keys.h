// What a key pressed on the page means to the emulated PC: the browser's KeyboardEvent.key
// names and characters as PC keys.
#pragma once

#include <string_view>

#include "machine/pc_key.h"

namespace vz {

struct WebKey {
  enum class Kind {
    kNone,   // nothing for the PC: the browser keeps it (Tab, F keys, Ctrl and Alt combinations)
    kPcKey,  // a key for the BIOS buffer
    kCtrlBreak,  // Ctrl+Pause (Ctrl+Break)
  };
  Kind kind = Kind::kNone;
  PcKey key{};
};

// A keydown as the browser reports it: `key` is KeyboardEvent.key ("ArrowUp", "Enter", "a",
// "é"). Only the keys the magazine reads are the PC's: the arrows, PgUp/PgDn, Home/End, Ins/Del
// become 0 and their scan code; Enter, Escape and Backspace their control codes; a printable
// character (any key, where the magazine waits for one) its code page 437 byte. Ctrl+Pause is
// Ctrl-Break. The rest stays the browser's: Tab and Shift+Tab move the focus, the F keys and
// Ctrl combinations (Ctrl+C copies the screen's text in the page) are its own, and characters
// code page 437 cannot show give nothing.
WebKey TranslateWebKey(std::string_view key, bool ctrl, bool alt);

}  // namespace vz
