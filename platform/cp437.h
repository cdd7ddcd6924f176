// Code page 437 as Unicode, for every output that is not a VGA screen.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vz {

char32_t Cp437ToUnicode(uint8_t byte);
void AppendUtf8(std::string& out, char32_t code_point);
std::string Cp437ToUtf8(std::string_view bytes);
// The byte that shows the character in code page 437, if any. Space is 32, never 0.
std::optional<uint8_t> UnicodeToCp437(char32_t code_point);

}  // namespace vz
