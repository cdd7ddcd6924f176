#include "formats/utf8.h"

#include <cstdint>

namespace vz {

namespace {
struct ByteRange {
  uint8_t low = 0x80;
  uint8_t high = 0xBF;
};

// The well-formed sequences by lead byte: how many bytes follow, and the range the first of them
// must lie in (the later ones are any continuation byte). The narrowed first ranges are what
// keep out overlong forms (E0, F0), surrogates (ED) and code points above U+10FFFF (F4).
struct LeadForm {
  int following = 0;
  ByteRange second;
};

std::optional<LeadForm> FormOf(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return LeadForm{1, {}};
  if (lead == 0xE0) return LeadForm{2, {0xA0, 0xBF}};
  if (lead == 0xED) return LeadForm{2, {0x80, 0x9F}};
  if (lead >= 0xE1 && lead <= 0xEF) return LeadForm{2, {}};
  if (lead == 0xF0) return LeadForm{3, {0x90, 0xBF}};
  if (lead == 0xF4) return LeadForm{3, {0x80, 0x8F}};
  if (lead >= 0xF1 && lead <= 0xF3) return LeadForm{3, {}};
  return std::nullopt;  // a continuation byte, C0, C1 (always overlong) or F5-FF (too high)
}
}  // namespace

Utf8Unit DecodeUtf8(std::string_view bytes) {
  const auto lead = static_cast<uint8_t>(bytes[0]);
  if (lead < 0x80) return Utf8Unit{lead, 1, false};
  const std::optional<LeadForm> form = FormOf(lead);
  if (!form) return Utf8Unit{std::nullopt, 1, false};
  char32_t code_point = lead & (0x3F >> form->following);
  for (int i = 1; i <= form->following; ++i) {
    const auto taken = static_cast<std::size_t>(i);
    if (taken == bytes.size()) return Utf8Unit{std::nullopt, taken, true};
    const auto next = static_cast<uint8_t>(bytes[taken]);
    const ByteRange range = i == 1 ? form->second : ByteRange{};
    if (next < range.low || next > range.high) return Utf8Unit{std::nullopt, taken, false};
    code_point = code_point << 6 | (next & 0x3F);
  }
  return Utf8Unit{code_point, static_cast<std::size_t>(form->following) + 1, false};
}

}  // namespace vz
