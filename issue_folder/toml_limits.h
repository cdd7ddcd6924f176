// The limits issue.toml is held to before toml++ reads it. The parser and the tables it builds
// recurse once for every part of a dotted key, every table header's part and every array or
// inline table inside another: a file nested some thousands deep runs it out of stack, so a
// scan that knows only strings, comments, keys and brackets measures the file first.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vz {

inline constexpr std::size_t kMaxTomlBytes = std::size_t{1} << 20;  // 1 MB
inline constexpr int kMaxTomlKeyParts = 32;  // "a.b.c = 1" and "[a.b.c]" have 3
inline constexpr int kMaxTomlNesting = 32;   // arrays and inline tables, one inside another

// The first limit a text breaks: its line, counted from 1, and what is wrong.
struct TomlLimitFault {
  int line = 0;
  std::string message;
};

// Nothing when the text keeps within every limit (it may still be no TOML at all: the parser
// says so); else the first limit it breaks.
std::optional<TomlLimitFault> CheckTomlLimits(std::string_view text);

}  // namespace vz
