/*
 * Turns SDL key presses and typed text into what the emulated PC takes. TranslateKeyDown is a row
 * of tests in which the first match wins: the window's own keys, the keys with fixed codes, the
 * table of keys without a character, and last Ctrl with a letter. A press that matches nothing
 * gives kNone, and its character, if it has one, arrives through TextAsCp437. Neither function
 * keeps state between calls.
 */
#include "host/window/window_keys.h"

#include "formats/cp437.h"

namespace vz {

namespace {

// The keys without a character, with their twins on the keypad (used with Num Lock off).
struct ExtendedKeyName {
  SDL_Keycode key = SDLK_UNKNOWN;
  SDL_Keycode keypad = SDLK_UNKNOWN;
  uint8_t scan = 0;
};
constexpr ExtendedKeyName kExtendedKeys[] = {
    {SDLK_UP, SDLK_KP_8, scan::kUp},       {SDLK_DOWN, SDLK_KP_2, scan::kDown},
    {SDLK_LEFT, SDLK_KP_4, scan::kLeft},   {SDLK_RIGHT, SDLK_KP_6, scan::kRight},
    {SDLK_HOME, SDLK_KP_7, scan::kHome},   {SDLK_END, SDLK_KP_1, scan::kEnd},
    {SDLK_PAGEUP, SDLK_KP_9, scan::kPgUp}, {SDLK_PAGEDOWN, SDLK_KP_3, scan::kPgDn},
    {SDLK_INSERT, SDLK_KP_0, scan::kIns},  {SDLK_DELETE, SDLK_KP_PERIOD, scan::kDel},
};

// Function keys are counted from F1, so F3 gives kF1 + 2. With Num Lock on, the keypad twins are
// skipped, since those keys then type digits.
std::optional<uint8_t> ExtendedScan(SDL_Keycode key, bool num_lock) {
  if (key >= SDLK_F1 && key <= SDLK_F10) return static_cast<uint8_t>(scan::kF1 + (key - SDLK_F1));
  for (const ExtendedKeyName& k : kExtendedKeys) {
    if (key == k.key || (!num_lock && key == k.keypad)) return k.scan;
  }
  return std::nullopt;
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
  // Stands before the plain Enter test, or Alt+Enter would reach the program as character 13.
  if (enter && alt) return WindowKey{WindowKey::Kind::kToggleFullscreen, {}};
  // Stands before the letter range below, which would turn Ctrl-C into code 3.
  if (ctrl && (key == SDLK_c || key == SDLK_PAUSE || key == SDLK_SCROLLLOCK)) {
    return WindowKey{WindowKey::Kind::kCtrlBreak, {}};
  }
  if (enter) return pc(13, scan::kEnter);
  if (key == SDLK_ESCAPE) return pc(27, scan::kEscape);
  if (key == SDLK_BACKSPACE) return pc(8, scan::kBackspace);
  if (key == SDLK_TAB) return pc(9, scan::kTab);
  if (const auto scan_code = ExtendedScan(key, (modifiers & KMOD_NUM) != 0))
    return pc(0, *scan_code);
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
    if (!cp) continue;
    // Plain ASCII keeps its value; the other branch takes only bytes from 0x80 up, so a character
    // whose code page 437 byte lies below 0x20 adds nothing.
    if (*cp >= 0x20 && *cp < 0x7F) {
      bytes.push_back(static_cast<uint8_t>(*cp));
    } else if (const auto byte = UnicodeToCp437(*cp); byte && *byte >= 0x80) {
      bytes.push_back(*byte);
    }
  }
  return bytes;
}

}  // namespace vz
