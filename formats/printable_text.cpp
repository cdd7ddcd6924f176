#include "formats/printable_text.h"

#include <cstdint>
#include <cstdio>
#include <optional>

#include "formats/utf8.h"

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
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Unit unit = DecodeUtf8(text.substr(at));
    const std::string_view bytes = text.substr(at, unit.length);
    at += unit.length;
    // The decoder refuses overlong forms, which could hide a control from a terminal that
    // decodes loosely.
    const std::optional<char32_t> cp = unit.code_point;
    if (!cp || *cp < 0x20 || (*cp >= 0x7F && *cp < 0xA0)) {
      AppendEscapes(out, bytes);
    } else {
      out.append(bytes);
    }
  }
  return out;
}

}  // namespace vz
