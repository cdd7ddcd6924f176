#include "formats/ansi_bbs.h"

#include "formats/ansi_colours.h"

namespace vz {

namespace {
constexpr uint8_t kBright = 0x08;
constexpr uint8_t kBit7 = 0x80;
constexpr uint8_t kResetAttr = 0x07;  // what ESC[0m leaves: light grey on black

void AppendParameter(std::string& params, int value) {
  if (!params.empty()) params += ';';
  params += std::to_string(value);
}

// The parameters after a reset.
std::string FromReset(uint8_t to, BlackBackground black) {
  std::string params = "0";
  if (to & kBright) AppendParameter(params, 1);
  if ((to & 0x07) != (kResetAttr & 0x07)) AppendParameter(params, 30 + AnsiColourOfPc(to));
  if ((to & 0x70) || black == BlackBackground::kExplicit) {
    AppendParameter(params, 40 + AnsiColourOfPc(to >> 4));
  }
  if (to & kBit7) AppendParameter(params, 5);
  return params;
}

// The parameters that change only what differs; nothing when that needs a reset.
std::optional<std::string> ByDifference(uint8_t from, uint8_t to) {
  if (((from & kBright) && !(to & kBright)) || ((from & kBit7) && !(to & kBit7))) {
    return std::nullopt;
  }
  std::string params;
  if ((to & kBright) && !(from & kBright)) AppendParameter(params, 1);
  if ((to & 0x07) != (from & 0x07)) AppendParameter(params, 30 + AnsiColourOfPc(to));
  const bool background = (to & 0x70) != (from & 0x70);
  if (background) AppendParameter(params, 40 + AnsiColourOfPc(to >> 4));
  // A DOS driver drops bit 7 with a background colour: it is given again after one.
  if ((to & kBit7) && (!(from & kBit7) || background)) AppendParameter(params, 5);
  return params;
}
}  // namespace

void AppendRendition(std::optional<uint8_t> from, uint8_t to, std::string& out,
                     BlackBackground black) {
  if (from && *from == to) return;
  std::string params = FromReset(to, black);
  if (from) {
    if (auto shorter = ByDifference(*from, to); shorter && shorter->size() <= params.size()) {
      params = std::move(*shorter);
    }
  }
  out += "\x1b[";
  out += params;
  out += 'm';
}

std::string Rendition(uint8_t attr) {
  std::string out;
  AppendRendition(std::nullopt, attr, out);
  return out;
}

bool DriverActsOn(uint8_t ch) {
  return ch == 7 || ch == 8 || ch == 10 || ch == 12 || ch == 13 || ch == 26 || ch == 27;
}

uint8_t LineByteForCell(uint8_t ch) {
  return DriverActsOn(ch) || ch == 0 || ch == 9 || ch == 0x7F ? static_cast<uint8_t>(' ') : ch;
}

}  // namespace vz
