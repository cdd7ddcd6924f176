// Texts as the magazine knows them: CP437 byte strings of at most 255 characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vz {

// A text holds CP437 bytes; like the original length-prefixed strings it never exceeds 255.
using Text = std::string;
inline constexpr std::size_t kMaxTextLength = 255;

// Cuts a text to what a string of the given capacity would keep.
inline Text CutText(std::string_view s, std::size_t capacity = kMaxTextLength) {
  return Text(s.substr(0, capacity));
}

// ESC as it appears inside the magazine's literal byte streams.
inline constexpr char kEsc = '\x1b';

}  // namespace vz
