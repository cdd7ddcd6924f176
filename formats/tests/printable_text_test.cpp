/*
 * Checks that PrintableText leaves good printable UTF-8 alone and turns each byte of a control
 * character or a malformed sequence into a backslash, an x and two lowercase hex digits.
 */
#include "formats/printable_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vz {
namespace {

TEST(PrintableTextTest, ControlsAndBadBytesAreEscapedOneByOne) {
  struct Case {
    const char* name;
    std::string text;
    std::string shown;
  };
  // U+009B is well-formed UTF-8 yet a control, so both its bytes are escaped; U+00A0, just past
  // the C1 range, stays.
  const std::vector<Case> cases = {
      {"plain and accented", "caf\xC3\xA9 \xE2\x96\x91", "caf\xC3\xA9 \xE2\x96\x91"},
      {"C0 and DEL", "a\x1b[2J\x7F", "a\\x1b[2J\\x7f"},
      {"C1 in UTF-8",
       "\xC2\x9B"
       "31m",
       "\\xc2\\x9b31m"},
      {"U+00A0 is printable", "\xC2\xA0", "\xC2\xA0"},
      {"overlong ESC", "\xC0\x9B", "\\xc0\\x9b"},
      {"overlong ESC in three", "\xE0\x80\x9B", "\\xe0\\x80\\x9b"},
      {"surrogate", "\xED\xA0\x80", "\\xed\\xa0\\x80"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
      {"broken off before a letter", "\xE2\x96z", "\\xe2\\x96z"},
      {"cut off at the end", "a\xF0\x9F\x8E", "a\\xf0\\x9f\\x8e"},
  };
  for (const Case& c : cases) EXPECT_EQ(PrintableText(c.text), c.shown) << c.name;
}

}  // namespace
}  // namespace vz
