// What a key pressed in the window means to the emulated PC or to the window itself.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "machine/pc_key.h"

namespace vz {

struct WindowKey {
  enum class Kind {
    kNone,              // nothing (printable keys arrive as text input instead)
    kPcKey,             // a key for the BIOS buffer
    kCtrlBreak,         // Ctrl-C, Ctrl+Pause
    kScreenshot,        // F12
    kToggleFullscreen,  // Alt+Enter
  };
  Kind kind = Kind::kNone;
  PcKey key{};
};

// A key press as SDL reports it: keys without a character (arrows, F1-F10, Home...) become 0
// and their scan code; Enter, Escape, Backspace and Tab their control codes; Ctrl with a letter
// its control code (Ctrl-C is Ctrl-Break). Printable keys give kNone: their characters come
// through TextAsCp437.
WindowKey TranslateKeyDown(SDL_Keycode key, uint16_t modifiers);

// Text the window's text input produced (UTF-8) as code page 437 bytes; characters code page
// 437 cannot show are dropped.
std::vector<uint8_t> TextAsCp437(std::string_view utf8);

}  // namespace vz
