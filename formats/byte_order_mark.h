// The one rule for a byte-order mark in an issue's text files (issue.toml, articles, scores,
// picture sources): a UTF-8 mark at the very start is let go, as editors on Windows write one;
// anywhere else U+FEFF is a character like any other, and each reader judges it so.
#pragma once

#include <string_view>

namespace vz {

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// The text without the UTF-8 byte-order mark it starts with, if any: lines keep their numbers,
// and a column is counted from the first character after the mark.
inline std::string_view WithoutByteOrderMark(std::string_view text) {
  if (text.starts_with(kUtf8ByteOrderMark)) text.remove_prefix(kUtf8ByteOrderMark.size());
  return text;
}

}  // namespace vz
