// What stands in a page: HTML-escaped code page 437 and base64.
#include <gtest/gtest.h>

#include <string>

#include "formats/base64.h"
#include "formats/html_text.h"

namespace vz {
namespace {

TEST(PageText, Cp437ShowsAsEscapedUnicode) {
  // Markup characters become entities, and the control byte 1 shows as its glyph, U+263A, not as a
  // control.
  EXPECT_EQ(HtmlFromCp437("<a href=\"x\">&'\x01\xDB"),
            std::string("&lt;a href=&quot;x&quot;&gt;&amp;&#39;\xE2\x98\xBA\xE2\x96\x88"));
}

TEST(PageText, Base64PadsEachCutOff) {
  // Lengths 0 to 4 meet each padding; the last case gives its length because it holds a zero byte.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {std::string("\xFF\xFE\x00\x01", 4), "//4AAQ=="}};
  for (const auto& [bytes, text] : cases) EXPECT_EQ(Base64(bytes), text) << text;
}

}  // namespace
}  // namespace vz
