/*
 * Turns one browser keydown into at most one PC key by trying rules in order: Alt, Ctrl-Break, the
 * table of names, function keys, and last a single UTF-8 character. The order matters because each
 * rule relies on the earlier ones having returned. The function keeps no state, and a key that no
 * rule accepts comes back as a default WebKey, kind kNone.
 */
#include "host/web/web_keys.h"

#include "formats/cp437.h"

namespace vz {

namespace {

struct NamedWebKey {
  std::string_view name;
  PcKey key;
};
// The names browsers give keys without a character (the old short forms too, which some still
// send for the keypad).
constexpr NamedWebKey kNamedKeys[] = {
    {"Enter", PcKey{13, scan::kEnter}},     {"Escape", PcKey{27, scan::kEscape}},
    {"Esc", PcKey{27, scan::kEscape}},      {"Backspace", PcKey{8, scan::kBackspace}},
    {"Tab", PcKey{9, scan::kTab}},          {"ArrowUp", ExtendedKey(scan::kUp)},
    {"Up", ExtendedKey(scan::kUp)},         {"ArrowDown", ExtendedKey(scan::kDown)},
    {"Down", ExtendedKey(scan::kDown)},     {"ArrowLeft", ExtendedKey(scan::kLeft)},
    {"Left", ExtendedKey(scan::kLeft)},     {"ArrowRight", ExtendedKey(scan::kRight)},
    {"Right", ExtendedKey(scan::kRight)},   {"Home", ExtendedKey(scan::kHome)},
    {"End", ExtendedKey(scan::kEnd)},       {"PageUp", ExtendedKey(scan::kPgUp)},
    {"PageDown", ExtendedKey(scan::kPgDn)}, {"Insert", ExtendedKey(scan::kIns)},
    {"Delete", ExtendedKey(scan::kDel)},    {"Del", ExtendedKey(scan::kDel)},
};

}  // namespace

WebKey TranslateWebKey(std::string_view key, bool ctrl, bool alt) {
  auto pc = [](PcKey k) { return WebKey{WebKey::Kind::kPcKey, k}; };
  if (alt || key.empty()) return WebKey{};  // Alt combinations are the browser's and the desktop's
  // Has to come before the Ctrl-letter rule below, which would turn c into plain code 3.
  if (ctrl && (key == "c" || key == "C" || key == "Pause" || key == "Cancel")) {
    return WebKey{WebKey::Kind::kCtrlBreak, {}};
  }
  // Ctrl is not looked at here, so Ctrl+ArrowLeft gives the same key as ArrowLeft.
  for (const NamedWebKey& k : kNamedKeys) {
    if (k.name == key) return pc(k.key);
  }
  if (key.size() >= 2 && key.size() <= 3 && key[0] == 'F') {
    int n = 0;
    // A character that is no digit drives n far below 1, and a later digit cannot bring it back:
    // "Fx1" gives -100, then -999. "F10" gives 1, then 10.
    for (const char c : key.substr(1)) n = c >= '0' && c <= '9' ? n * 10 + (c - '0') : -100;
    if (n >= 1 && n <= 10) return pc(ExtendedKey(static_cast<uint8_t>(scan::kF1 + n - 1)));
    return WebKey{};
  }
  std::size_t at = 0;
  const auto cp = NextUtf8(key, at);
  if (!cp || at != key.size()) return WebKey{};  // a name, not one character
  if (ctrl) {
    // Setting bit 0x20 folds capitals onto small letters, so Ctrl with A or a gives 1.
    const char32_t lower = *cp | 0x20;
    if (lower >= 'a' && lower <= 'z') return pc(CharKey(static_cast<uint8_t>(lower - 'a' + 1)));
    return WebKey{};
  }
  if (*cp >= 0x20 && *cp < 0x7F) return pc(CharKey(static_cast<uint8_t>(*cp)));
  // Printable ASCII has returned above; a byte below 0x80 is refused here so that it cannot pass
  // for a control code.
  if (const auto byte = UnicodeToCp437(*cp); byte && *byte >= 0x80) return pc(CharKey(*byte));
  return WebKey{};
}

}  // namespace vz
