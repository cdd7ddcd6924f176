/*
 * Walks a string one UTF-8 character at a time, copying printable ones whole and spelling out the
 * bytes of the others as hex escapes, so the result can be longer than the input.
 */
#include "formats/printable_text.h"

#include <cstdint>
#include <cstdio>

#include "formats/cp437.h"

namespace vz {

namespace {
void AppendEscapes(std::string& out, std::string_view bytes) {
  for (const char c : bytes) {
    char escape[5];
    // Going through uint8_t stops sign extension: 0x9B in a signed char would widen to ffffff9b
    // and overrun the four characters the buffer has room for.
    std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(static_cast<uint8_t>(c)));
    out += escape;
  }
}
}  // namespace

std::string PrintableText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t start = at;
    const auto code_point = NextUtf8(text, at);
    const std::string_view bytes = text.substr(start, at - start);
    // An overlong form could hide a control from a terminal that decodes it loosely.
    const bool overlong = code_point && bytes.size() > 1 &&
                          *code_point < (bytes.size() == 2   ? 0x80u
                                         : bytes.size() == 3 ? 0x800u
                                                             : 0x10000u);
    // The bytes C0 9B, if decoded to 0x1B, count as overlong because two bytes must give at least
    // 0x80.
    const bool control = !code_point || overlong || *code_point < 0x20 ||
                         (*code_point >= 0x7F && *code_point < 0xA0) || *code_point > 0x10FFFF ||
                         (*code_point >= 0xD800 && *code_point < 0xE000);
    if (control) {
      AppendEscapes(out, bytes);
    } else {
      out.append(bytes);
    }
  }
  return out;
}

}  // namespace vz
