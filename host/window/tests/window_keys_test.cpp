/*
 * Checks the two routes by which typing in the window becomes PC input. TranslateKeyDown handles
 * keys that have no text, Ctrl combinations and the window's own commands, while TextAsCp437 turns
 * typed text into code page 437 bytes. The routes must not overlap: a printable key is expected to
 * give kNone on the first, or one press would count twice.
 */
#include "host/window/window_keys.h"

#include <gtest/gtest.h>

namespace vz {
namespace {

using Kind = WindowKey::Kind;

// Each row is one key press with its modifiers. Ctrl with a letter is expected as the letter's
// place in the alphabet with scan code 0, so z gives 26, whereas Ctrl-C must become a break and
// not code 3.
TEST(WindowKeysTest, KeysBecomePcKeys) {
  const struct {
    SDL_Keycode key;
    uint16_t modifiers;
    Kind kind;
    // Character first, then scan code; a character of 0 marks a key known by its scan code alone,
    // such as Up, {0, 72}.
    PcKey pc;
  } cases[] = {
      {SDLK_RETURN, KMOD_NONE, Kind::kPcKey, {13, 28}},
      {SDLK_KP_ENTER, KMOD_NONE, Kind::kPcKey, {13, 28}},
      {SDLK_ESCAPE, KMOD_NONE, Kind::kPcKey, {27, 1}},
      {SDLK_BACKSPACE, KMOD_NONE, Kind::kPcKey, {8, 14}},
      {SDLK_TAB, KMOD_NONE, Kind::kPcKey, {9, 15}},
      {SDLK_UP, KMOD_NONE, Kind::kPcKey, {0, 72}},
      {SDLK_DOWN, KMOD_NONE, Kind::kPcKey, {0, 80}},
      {SDLK_LEFT, KMOD_NONE, Kind::kPcKey, {0, 75}},
      {SDLK_RIGHT, KMOD_NONE, Kind::kPcKey, {0, 77}},
      {SDLK_HOME, KMOD_NONE, Kind::kPcKey, {0, 71}},
      {SDLK_END, KMOD_NONE, Kind::kPcKey, {0, 79}},
      {SDLK_PAGEUP, KMOD_NONE, Kind::kPcKey, {0, 73}},
      {SDLK_PAGEDOWN, KMOD_NONE, Kind::kPcKey, {0, 81}},
      {SDLK_INSERT, KMOD_NONE, Kind::kPcKey, {0, 82}},
      {SDLK_DELETE, KMOD_NONE, Kind::kPcKey, {0, 83}},
      {SDLK_F1, KMOD_NONE, Kind::kPcKey, {0, 59}},
      {SDLK_F5, KMOD_NONE, Kind::kPcKey, {0, 63}},
      {SDLK_F10, KMOD_NONE, Kind::kPcKey, {0, 68}},
      {SDLK_UP, KMOD_LSHIFT, Kind::kPcKey, {0, 72}},
      // The keypad moves the cursor with Num Lock off and types digits (as text) with it on.
      {SDLK_KP_8, KMOD_NONE, Kind::kPcKey, {0, 72}},
      {SDLK_KP_3, KMOD_NONE, Kind::kPcKey, {0, 81}},
      {SDLK_KP_8, KMOD_NUM, Kind::kNone, {}},
      {SDLK_a, KMOD_LCTRL, Kind::kPcKey, {1, 0}},
      {SDLK_z, KMOD_RCTRL, Kind::kPcKey, {26, 0}},
      {SDLK_c, KMOD_LCTRL, Kind::kCtrlBreak, {}},
      {SDLK_PAUSE, KMOD_RCTRL, Kind::kCtrlBreak, {}},
      {SDLK_F12, KMOD_NONE, Kind::kScreenshot, {}},
      {SDLK_RETURN, KMOD_LALT, Kind::kToggleFullscreen, {}},
      {SDLK_a, KMOD_NONE, Kind::kNone, {}},  // printable: arrives as text
      {SDLK_c, KMOD_NONE, Kind::kNone, {}},
      {SDLK_SPACE, KMOD_NONE, Kind::kNone, {}},
      {SDLK_F11, KMOD_NONE, Kind::kNone, {}},
      {SDLK_LSHIFT, KMOD_LSHIFT, Kind::kNone, {}},
  };
  for (const auto& c : cases) {
    const WindowKey got = TranslateKeyDown(c.key, c.modifiers);
    EXPECT_EQ(got.kind, c.kind) << SDL_GetKeyName(c.key) << " mod " << c.modifiers;
    // For the other kinds the key carries no meaning, so its value is left unchecked.
    if (c.kind == Kind::kPcKey) {
      EXPECT_EQ(got.key, c.pc) << SDL_GetKeyName(c.key) << " gives " << int(got.key.character)
                               << "/" << int(got.key.scan);
    }
  }
}

TEST(WindowKeysTest, TextBecomesCodePage437) {
  // ASCII keeps its values, the space included, which the keydown table leaves to this route.
  EXPECT_EQ(TextAsCp437("Az 9~"), (std::vector<uint8_t>{'A', 'z', ' ', '9', '~'}));
  // Accented letters and signs the code page has; the euro sign and CJK it has not.
  EXPECT_EQ(TextAsCp437("\u00e9\u00fc\u00c7\u00a3\u00bd\u03b1\u2591"),
            (std::vector<uint8_t>{0x82, 0x81, 0x80, 0x9C, 0xAB, 0xE0, 0xB0}));
  // A character without a code page byte vanishes with no placeholder: five characters in, three
  // bytes out.
  EXPECT_EQ(TextAsCp437("a\u20acb\u4e2dc"), (std::vector<uint8_t>{'a', 'b', 'c'}));
  // The graphic forms of the control codes are no typed characters.
  EXPECT_EQ(TextAsCp437("\u263a\u2302\t"), std::vector<uint8_t>{});
  // Broken UTF-8 loses only the broken sequence.
  EXPECT_EQ(TextAsCp437("a\xC3"), std::vector<uint8_t>{'a'});
  // The first two bytes open a three-byte sequence that x cannot complete; x must survive as a
  // character of its own.
  EXPECT_EQ(TextAsCp437("\xE2\x82x"), std::vector<uint8_t>{'x'});
}

}  // namespace
}  // namespace vz
