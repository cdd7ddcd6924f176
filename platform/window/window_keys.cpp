/*
 * Turns SDL key presses and typed text into what a PC program reads. TranslateKeyDown gives a
 * character and scan code pair, or a window command such as a screenshot; for a plain printable
 * key it returns a default WindowKey. Such characters come through TextAsCp437 instead, which
 * converts typed UTF-8 to code page 437 bytes.
 */
#include "platform/window/window_keys.h"

#include <array>
#include <map>

#include "platform/cp437.h"

namespace vz {

namespace {

std::optional<uint8_t> ExtendedScan(SDL_Keycode key, bool num_lock) {
  switch (key) {
    case SDLK_UP:
      return scan::kUp;
    case SDLK_DOWN:
      return scan::kDown;
    case SDLK_LEFT:
      return scan::kLeft;
    case SDLK_RIGHT:
      return scan::kRight;
    case SDLK_HOME:
      return scan::kHome;
    case SDLK_END:
      return scan::kEnd;
    case SDLK_PAGEUP:
      return scan::kPgUp;
    case SDLK_PAGEDOWN:
      return scan::kPgDn;
    case SDLK_INSERT:
      return scan::kIns;
    case SDLK_DELETE:
      return scan::kDel;
    default:
      break;
  }
  // Relies on F1 to F10 being consecutive in both numberings: F3 gives kF1 + 2. F11 is outside the
  // range and yields nothing.
  if (key >= SDLK_F1 && key <= SDLK_F10) return static_cast<uint8_t>(scan::kF1 + (key - SDLK_F1));
  if (num_lock) return std::nullopt;  // the keypad types digits, through text input
  switch (key) {
    case SDLK_KP_8:
      return scan::kUp;
    case SDLK_KP_2:
      return scan::kDown;
    case SDLK_KP_4:
      return scan::kLeft;
    case SDLK_KP_6:
      return scan::kRight;
    case SDLK_KP_7:
      return scan::kHome;
    case SDLK_KP_1:
      return scan::kEnd;
    case SDLK_KP_9:
      return scan::kPgUp;
    case SDLK_KP_3:
      return scan::kPgDn;
    case SDLK_KP_0:
      return scan::kIns;
    case SDLK_KP_PERIOD:
      return scan::kDel;
    default:
      return std::nullopt;
  }
}

// Unicode back to code page 437, for the 253 bytes that have a glyph of their own.
std::optional<uint8_t> UnicodeAsCp437(char32_t code_point) {
  // Built once, on the first call. Byte 0 is left out, and emplace keeps an existing entry, so of
  // two bytes with one character the lower would win.
  static const std::map<char32_t, uint8_t> table = [] {
    std::map<char32_t, uint8_t> t;
    for (int byte = 1; byte < 256; ++byte) {
      t.emplace(Cp437ToUnicode(static_cast<uint8_t>(byte)), static_cast<uint8_t>(byte));
    }
    return t;
  }();
  const auto it = table.find(code_point);
  if (it == table.end()) return std::nullopt;
  return it->second;
}

}  // namespace

WindowKey TranslateKeyDown(SDL_Keycode key, uint16_t modifiers) {
  const bool ctrl = (modifiers & KMOD_CTRL) != 0;
  const bool alt = (modifiers & KMOD_ALT) != 0;
  const bool enter = key == SDLK_RETURN || key == SDLK_KP_ENTER;
  auto pc = [](uint8_t character, uint8_t scan_code) {
    return WindowKey{WindowKey::Kind::kPcKey, PcKey{character, scan_code}};
  };
  if (key == SDLK_F12) return WindowKey{WindowKey::Kind::kScreenshot, {}};
  // Tested before plain Enter below, which ignores the modifiers.
  if (enter && alt) return WindowKey{WindowKey::Kind::kToggleFullscreen, {}};
  // Has to come before the Ctrl letters, which would turn Ctrl+C into character 3.
  if (ctrl && (key == SDLK_c || key == SDLK_PAUSE || key == SDLK_SCROLLLOCK)) {
    return WindowKey{WindowKey::Kind::kCtrlBreak, {}};
  }
  if (enter) return pc(13, scan::kEnter);
  if (key == SDLK_ESCAPE) return pc(27, scan::kEscape);
  if (key == SDLK_BACKSPACE) return pc(8, scan::kBackspace);
  if (key == SDLK_TAB) return pc(9, scan::kTab);
  if (const auto scan_code = ExtendedScan(key, (modifiers & KMOD_NUM) != 0))
    return pc(0, *scan_code);
  // Ctrl+A gives 1 and Ctrl+Z gives 26, with scan code 0.
  if (ctrl && !alt && key >= SDLK_a && key <= SDLK_z) {
    return pc(static_cast<uint8_t>(key - SDLK_a + 1), 0);
  }
  return WindowKey{};
}

std::vector<uint8_t> TextAsCp437(std::string_view utf8) {
  std::vector<uint8_t> bytes;
  std::size_t at = 0;
  while (at < utf8.size()) {
    const auto cp = NextUtf8(utf8, at);
    // The loop relies on NextUtf8 moving `at` on even when it yields nothing; otherwise it would
    // not end.
    if (!cp) continue;
    if (*cp >= 0x20 && *cp < 0x7F) {
      bytes.push_back(static_cast<uint8_t>(*cp));
    } else if (const auto byte = UnicodeAsCp437(*cp); byte && *byte >= 0x80) {
      bytes.push_back(*byte);
    }
  }
  return bytes;
}

}  // namespace vz
