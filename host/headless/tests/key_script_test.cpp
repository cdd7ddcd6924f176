/*
 * Checks key names against literal character and scan code pairs, then parses whole scripts to
 * check the kinds and times of their items and the words that are refused. The codes are written
 * as numbers, so a changed scan constant fails here instead of changing both sides at once.
 */
#include "host/headless/key_script.h"

#include <gtest/gtest.h>

namespace vz {
namespace {

TEST(KeyScript, NamesAndCharacters) {
  struct Case {
    const char* word;
    PcKey key;
  } cases[] = {
      {"enter", {13, 28}}, {"esc", {27, 1}},  {"space", {' ', 57}}, {"up", {0, 72}},
      {"down", {0, 80}},   {"left", {0, 75}}, {"right", {0, 77}},   {"home", {0, 71}},
      {"end", {0, 79}},    {"pgup", {0, 73}}, {"pgdn", {0, 81}},    {"f1", {0, 59}},
      {"f10", {0, 68}},    {"M", {'M', 0}},   {"+", {'+', 0}},      {"@", {'@', 0}},
  };
  for (const Case& c : cases) {
    auto key = ParseKeyName(c.word);
    // Stops the test at a name that gives no key, since the lines below dereference it.
    ASSERT_TRUE(key) << c.word;
    EXPECT_EQ(key->key, c.key) << c.word;
    EXPECT_FALSE(key->ctrl_break);
  }
  EXPECT_TRUE(ParseKeyName("ctrl-c")->ctrl_break);
  EXPECT_FALSE(ParseKeyName("f11"));
  EXPECT_FALSE(ParseKeyName("bogus"));
}

TEST(KeyScript, WaitsAndTimedKeys) {
  std::string error;
  // Spaces, a newline and a tab all separate words, which puts the wait at index 1 and the timed
  // key at 3.
  auto script = ParseKeyScript("enter +500\n  down\t@1200:esc", &error);
  ASSERT_TRUE(script) << error;
  ASSERT_EQ(script->items.size(), 4u);
  EXPECT_EQ(script->items[1].kind, ScriptItem::Kind::kWait);
  EXPECT_EQ(script->items[1].ms, 500);
  EXPECT_EQ(script->items[3].kind, ScriptItem::Kind::kTimedKey);
  EXPECT_EQ(script->items[3].ms, 1200);
  EXPECT_EQ(script->items[3].key.key.character, 27);
  EXPECT_FALSE(ParseKeyScript("enter +x", &error));
  EXPECT_NE(error.find("+x"), std::string::npos);
  EXPECT_FALSE(ParseKeyScript("@12:nokey", &error));
  // A lone # starts a comment; "#" next to other characters is a word (and # alone a key is not).
  auto commented = ParseKeyScript("enter # the intro\n#\tall of it\nesc", &error);
  ASSERT_TRUE(commented) << error;
  // Only enter and esc are left.
  EXPECT_EQ(commented->items.size(), 2u);
}

}  // namespace
}  // namespace vz
