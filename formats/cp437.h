// Code page 437 as Unicode, for every output that is not a VGA screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vz {

char32_t Cp437ToUnicode(uint8_t byte);
void AppendUtf8(std::string& out, char32_t code_point);
std::string Cp437ToUtf8(std::string_view bytes);
// Decodes the UTF-8 code point at `at` and moves `at` past it. A malformed or cut-off sequence
// (overlong forms and surrogates too) gives nothing and moves `at` past its bad unit.
std::optional<char32_t> NextUtf8(std::string_view text, std::size_t& at);
// The byte that shows the character in code page 437, if any. Space is 32, never 0.
std::optional<uint8_t> UnicodeToCp437(char32_t code_point);

}  // namespace vz
