// One strict UTF-8 decoder for everything that reads UTF-8: article sources, recordings, text
// shown back on a terminal, typed keys. Overlong forms, surrogates, code points above U+10FFFF,
// stray continuation bytes and cut-off sequences are all malformed; a malformed stretch is taken
// as one bad unit the way Unicode advises (the longest start of a well-formed sequence, or one
// byte), so that a reader that resumes after it never skips a good character.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace vz {

struct Utf8Unit {
  std::optional<char32_t> code_point;  // nothing for a malformed unit
  std::size_t length = 0;              // bytes taken: the character, or the bad unit
  // Malformed only because the bytes end before the character does: a reader of a stream waits
  // for more instead.
  bool cut_off = false;
  bool operator==(const Utf8Unit&) const = default;
};

// The first character of `bytes`, which must not be empty.
Utf8Unit DecodeUtf8(std::string_view bytes);

}  // namespace vz
