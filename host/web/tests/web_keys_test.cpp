/*
 * Feeds a table of browser keydowns through TranslateWebKey and compares the results with the PC
 * keys they should become. A row gives the key's name or character with its Ctrl and Alt state,
 * then the expected kind and, for a PC key, its two codes. The translation keeps no state between
 * calls, so rows can be added or reordered freely.
 */
#include "host/web/web_keys.h"

#include <gtest/gtest.h>

namespace vz {
namespace {

using Kind = WebKey::Kind;

// The rows follow the translation's order of checks: Alt or an empty key, then Ctrl, then the
// named keys, then a single character. "F" and "Fn" show the last step: both begin with a valid
// character, but "Fn" has a byte left over after it, so it counts as a name and gives nothing.
TEST(WebKeysTest, BrowserKeysBecomePcKeys) {
  const struct {
    const char* key;
    // Ctrl is looked at before the table of names, so Enter and ArrowUp give nothing with it
    // although they are PC keys alone.
    bool ctrl;
    bool alt;
    Kind kind;
    // The character comes first, then the scan code: an arrow has character 0, a printable
    // character has scan code 0.
    PcKey pc;
  } cases[] = {
      {"Enter", false, false, Kind::kPcKey, {13, 28}},
      {"Escape", false, false, Kind::kPcKey, {27, 1}},
      {"Esc", false, false, Kind::kPcKey, {27, 1}},
      {"Backspace", false, false, Kind::kPcKey, {8, 14}},
      {"ArrowUp", false, false, Kind::kPcKey, {0, 72}},
      {"ArrowDown", false, false, Kind::kPcKey, {0, 80}},
      {"ArrowLeft", false, false, Kind::kPcKey, {0, 75}},
      {"ArrowRight", false, false, Kind::kPcKey, {0, 77}},
      {"Left", false, false, Kind::kPcKey, {0, 75}},
      {"Home", false, false, Kind::kPcKey, {0, 71}},
      {"End", false, false, Kind::kPcKey, {0, 79}},
      {"PageUp", false, false, Kind::kPcKey, {0, 73}},
      {"PageDown", false, false, Kind::kPcKey, {0, 81}},
      {"Insert", false, false, Kind::kPcKey, {0, 82}},
      {"Delete", false, false, Kind::kPcKey, {0, 83}},
      // Characters are their code page 437 bytes, whatever the keyboard layout.
      {"a", false, false, Kind::kPcKey, {'a', 0}},
      {"M", false, false, Kind::kPcKey, {'M', 0}},
      {" ", false, false, Kind::kPcKey, {' ', 0}},
      {"+", false, false, Kind::kPcKey, {'+', 0}},
      {"F", false, false, Kind::kPcKey, {'F', 0}},
      {"\xC3\xA9", false, false, Kind::kPcKey, {0x82, 0}},  // e acute
      {"\xC3\x84", false, false, Kind::kPcKey, {0x8E, 0}},  // A diaeresis
      {"\xE2\x82\xAC", false, false, Kind::kNone, {}},      // the euro sign: not in 437
      {"Pause", true, false, Kind::kCtrlBreak, {}},
      {"Cancel", true, false, Kind::kCtrlBreak, {}},
      // The browser's own: Tab (the focus), the F keys, Ctrl combinations (Ctrl+C copies the
      // screen's text in the page), Alt combinations, lone modifiers and dead keys.
      {"Tab", false, false, Kind::kNone, {}},
      {"F1", false, false, Kind::kNone, {}},
      {"F5", false, false, Kind::kNone, {}},
      {"F10", false, false, Kind::kNone, {}},
      {"c", true, false, Kind::kNone, {}},
      {"C", true, false, Kind::kNone, {}},
      {"r", true, false, Kind::kNone, {}},
      {"l", true, false, Kind::kNone, {}},
      {"f", true, false, Kind::kNone, {}},
      {"p", true, false, Kind::kNone, {}},
      {"s", true, false, Kind::kNone, {}},
      {"d", true, false, Kind::kNone, {}},
      {"a", true, false, Kind::kNone, {}},
      {"1", true, false, Kind::kNone, {}},
      {"ArrowUp", true, false, Kind::kNone, {}},
      {"PageDown", true, false, Kind::kNone, {}},
      {"Enter", true, false, Kind::kNone, {}},
      {"F11", false, false, Kind::kNone, {}},
      {"F12", false, false, Kind::kNone, {}},
      {"Fn", false, false, Kind::kNone, {}},
      {"ArrowLeft", false, true, Kind::kNone, {}},
      {"a", false, true, Kind::kNone, {}},
      {"Shift", false, false, Kind::kNone, {}},
      {"Control", true, false, Kind::kNone, {}},
      {"CapsLock", false, false, Kind::kNone, {}},
      {"Dead", false, false, Kind::kNone, {}},
      {"Unidentified", false, false, Kind::kNone, {}},
      {"Pause", false, false, Kind::kNone, {}},
      {"", false, false, Kind::kNone, {}},
  };
  for (const auto& c : cases) {
    const WebKey got = TranslateWebKey(c.key, c.ctrl, c.alt);
    EXPECT_EQ(got.kind, c.kind) << c.key << " ctrl " << c.ctrl << " alt " << c.alt;
    // The codes mean something only for a PC key; the other kinds are told apart by kind alone.
    if (c.kind == Kind::kPcKey) {
      EXPECT_EQ(got.key, c.pc) << c.key << " gives " << int(got.key.character) << "/"
                               << int(got.key.scan);
    }
  }
}

}  // namespace
}  // namespace vz
