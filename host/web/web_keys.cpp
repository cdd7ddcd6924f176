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
    {"Enter", PcKey{13, scan::kEnter}},        {"Escape", PcKey{27, scan::kEscape}},
    {"Esc", PcKey{27, scan::kEscape}},         {"Backspace", PcKey{8, scan::kBackspace}},
    {"ArrowUp", ExtendedKey(scan::kUp)},       {"Up", ExtendedKey(scan::kUp)},
    {"ArrowDown", ExtendedKey(scan::kDown)},   {"Down", ExtendedKey(scan::kDown)},
    {"ArrowLeft", ExtendedKey(scan::kLeft)},   {"Left", ExtendedKey(scan::kLeft)},
    {"ArrowRight", ExtendedKey(scan::kRight)}, {"Right", ExtendedKey(scan::kRight)},
    {"Home", ExtendedKey(scan::kHome)},        {"End", ExtendedKey(scan::kEnd)},
    {"PageUp", ExtendedKey(scan::kPgUp)},      {"PageDown", ExtendedKey(scan::kPgDn)},
    {"Insert", ExtendedKey(scan::kIns)},       {"Delete", ExtendedKey(scan::kDel)},
    {"Del", ExtendedKey(scan::kDel)},
};

}  // namespace

WebKey TranslateWebKey(std::string_view key, bool ctrl, bool alt) {
  auto pc = [](PcKey k) { return WebKey{WebKey::Kind::kPcKey, k}; };
  if (alt || key.empty()) return WebKey{};  // Alt combinations are the browser's and the desktop's
  // Ctrl combinations are the browser's (reload, find, print, copy...), but Ctrl+Break.
  if (ctrl) {
    if (key == "Pause" || key == "Cancel") return WebKey{WebKey::Kind::kCtrlBreak, {}};
    return WebKey{};
  }
  for (const NamedWebKey& k : kNamedKeys) {
    if (k.name == key) return pc(k.key);
  }
  std::size_t at = 0;
  const auto cp = NextUtf8(key, at);
  if (!cp || at != key.size()) return WebKey{};  // a name (F1, Tab...), not one character
  if (*cp >= 0x20 && *cp < 0x7F) return pc(CharKey(static_cast<uint8_t>(*cp)));
  if (const auto byte = UnicodeToCp437(*cp); byte && *byte >= 0x80) return pc(CharKey(*byte));
  return WebKey{};
}

}  // namespace vz
