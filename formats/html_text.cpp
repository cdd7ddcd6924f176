/*
 * Turns UTF-8 or code page 437 into HTML text; code page 437 is converted first, so one loop
 * escapes both.
 */
#include "formats/html_text.h"

#include "formats/cp437.h"

namespace vz {

std::string HtmlEscaped(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (const char ch : utf8) {
    switch (ch) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      // Bytes of multi-byte characters are 0x80 or above, so they match no case and pass
      // unchanged.
      default:
        out += ch;
    }
  }
  return out;
}

std::string HtmlFromCp437(std::string_view bytes) {
  return HtmlEscaped(Cp437ToUtf8(bytes));
}

}  // namespace vz
