#include "issue_folder/toml_limits.h"

namespace vz {

namespace {

// A byte of a bare key, or of a bare value (numbers, dates, true): the scan need not tell them
// apart, since no value chains more than two runs by dots ("1.5"). Bytes past ASCII count too,
// should the parser take Unicode keys.
bool IsBare(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || static_cast<unsigned char>(c) >= 0x80;
}

bool IsQuote(char c) {
  return c == '"' || c == '\'';
}

class TomlScan {
 public:
  explicit TomlScan(std::string_view text) : text_(text) {}

  std::optional<TomlLimitFault> Run();

 private:
  bool More() const { return at_ < text_.size(); }
  char Here() const { return text_[at_]; }
  void SkipBlanks() {
    while (More() && (Here() == ' ' || Here() == '\t')) ++at_;
  }
  void SkipString();
  int Chain();
  TomlLimitFault Fault(int line, std::string message) const { return {line, std::move(message)}; }

  std::string_view text_;
  std::size_t at_ = 0;
  int line_ = 1;
};

// From an opening quote past its string, counting the lines a multi-line string spans. An
// unfinished single-line string stops at its line's end, where the parser stops too.
void TomlScan::SkipString() {
  const char quote = Here();
  const bool escapes = quote == '"';
  const std::string_view three = quote == '"' ? std::string_view("\"\"\"") : "'''";
  if (text_.substr(at_, 3) == three) {
    at_ += 3;
    while (More()) {
      if (escapes && Here() == '\\' && at_ + 1 < text_.size()) {
        ++at_;
      } else if (text_.substr(at_, 3) == three) {
        at_ += 3;
        // Up to two more quotes belong to the string ("""a"""" ends in a quote).
        for (int extra = 0; extra < 2 && More() && Here() == quote; ++extra) ++at_;
        return;
      }
      if (Here() == '\n') ++line_;
      ++at_;
    }
    return;
  }
  ++at_;
  while (More() && Here() != '\n') {
    if (Here() == quote) {
      ++at_;
      return;
    }
    if (escapes && Here() == '\\' && at_ + 1 < text_.size() && text_[at_ + 1] != '\n') ++at_;
    ++at_;
  }
}

// From a bare run or a quote: the parts of the dotted chain that starts there ("a . 'b'.c"
// has 3), each part a bare run or a string.
int TomlScan::Chain() {
  int parts = 0;
  while (More()) {
    if (IsQuote(Here())) {
      SkipString();
    } else {
      while (More() && IsBare(Here())) ++at_;
    }
    ++parts;
    SkipBlanks();
    if (!More() || Here() != '.') break;
    ++at_;
    SkipBlanks();
    if (!More() || !(IsQuote(Here()) || IsBare(Here()))) break;
  }
  return parts;
}

std::optional<TomlLimitFault> TomlScan::Run() {
  if (text_.size() > kMaxTomlBytes) {
    return Fault(1, "the file is " + std::to_string(text_.size()) +
                        " bytes; issue.toml holds at most " + std::to_string(kMaxTomlBytes) +
                        " (1 MB)");
  }
  int nesting = 0;
  bool line_start = true;  // nothing but blanks yet on this line
  while (More()) {
    const char c = Here();
    if (c == '\n') {
      ++line_;
      ++at_;
      line_start = true;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r') {
      ++at_;
      continue;
    }
    if (c == '#') {
      while (More() && Here() != '\n') ++at_;
      continue;
    }
    const bool header = c == '[' && nesting == 0 && line_start;
    line_start = false;
    if (header) {
      // A table's header, [a.b] or [[a.b]]: its name is a key, and its ']' closes nothing.
      ++at_;
      if (More() && Here() == '[') ++at_;
      SkipBlanks();
      const int line = line_;
      const int parts = More() && (IsQuote(Here()) || IsBare(Here())) ? Chain() : 0;
      if (parts > kMaxTomlKeyParts) {
        return Fault(line, "the table header has " + std::to_string(parts) +
                               " parts; a table's name has at most " +
                               std::to_string(kMaxTomlKeyParts) + " ([section.entry] has 2)");
      }
      continue;
    }
    if (c == '[' || c == '{') {
      ++at_;
      if (++nesting > kMaxTomlNesting) {
        return Fault(line_, "arrays and inline tables nest " + std::to_string(nesting) +
                                " deep here; issue.toml nests them at most " +
                                std::to_string(kMaxTomlNesting) + " deep");
      }
      continue;
    }
    if (c == ']' || c == '}') {
      ++at_;
      if (nesting > 0) --nesting;
      continue;
    }
    if (IsQuote(c) || IsBare(c)) {
      const int line = line_;
      const int parts = Chain();
      if (parts > kMaxTomlKeyParts) {
        return Fault(line, "the dotted key has " + std::to_string(parts) +
                               " parts; a key has at most " + std::to_string(kMaxTomlKeyParts) +
                               " (a.b.c has 3)");
      }
      continue;
    }
    ++at_;  // '=', ',' and the signs and colons of values
  }
  return std::nullopt;
}

}  // namespace

std::optional<TomlLimitFault> CheckTomlLimits(std::string_view text) {
  return TomlScan(text).Run();
}

}  // namespace vz
