// A small strict JSON reader for tests: objects, arrays, strings (with \u escapes and surrogate
// pairs, turned into UTF-8), numbers, true, false and null. Anything else fails the parse.
#pragma once

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/cp437.h"

namespace vz::testing {

// Turns JSON text into a tree of values by recursive descent, with no separate token pass. Parse
// starts Value at the first byte; Value picks a reader by the next character and calls itself for
// array items and object members. The readers share one cursor, at_, which only moves forward, so
// a value that fails is not retried: the false goes up to Parse, which drops the half-built tree.
// In a finished value, kind tells which of the other fields counts.
struct JsonValue {
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };
  Kind kind = Kind::kNull;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<JsonValue> items;
  std::map<std::string, JsonValue> members;

  // Null for a missing name, and also for a value that is not an object, since its map is empty.
  // The pointer leads into this value and lasts no longer than it does.
  const JsonValue* Member(const std::string& name) const {
    const auto it = members.find(name);
    return it == members.end() ? nullptr : &it->second;
  }
};

class JsonReader {
 public:
  // The one value `text` holds (whitespace around it allowed), or nothing if it is not JSON.
  static std::optional<JsonValue> Parse(std::string_view text) {
    JsonReader r(text);
    JsonValue v;
    if (!r.Value(v, 0)) return std::nullopt;
    r.Space();
    // Without this check, "1 2" or "truex" would pass on the strength of its first value.
    if (r.at_ != text.size()) return std::nullopt;
    return v;
  }

 private:
  explicit JsonReader(std::string_view s) : s_(s) {}

  void Space() {
    while (at_ < s_.size() &&
           (s_[at_] == ' ' || s_[at_] == '\t' || s_[at_] == '\n' || s_[at_] == '\r'))
      ++at_;
  }
  bool Eat(char c) {
    Space();
    if (at_ < s_.size() && s_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool Word(std::string_view w) {
    if (s_.substr(at_, w.size()) != w) return false;
    at_ += w.size();
    return true;
  }
  // The high digit comes first and each new one shifts the earlier ones up four bits: "00e9" goes
  // 0, 0, 0xE, 0xE9.
  bool Hex4(uint32_t& out) {
    if (at_ + 4 > s_.size()) return false;
    out = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = s_[at_++];
      out <<= 4;
      if (c >= '0' && c <= '9')
        out |= static_cast<uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f')
        out |= static_cast<uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        out |= static_cast<uint32_t>(c - 'A' + 10);
      else
        return false;
    }
    return true;
  }
  bool String(std::string& out) {
    if (!Eat('"')) return false;
    while (at_ < s_.size()) {
      const char c = s_[at_++];
      if (c == '"') return true;
      // Where char is signed, the bytes of UTF-8 characters are negative; without the cast they
      // would be refused here as control characters.
      if (static_cast<unsigned char>(c) < 0x20) return false;  // raw control characters
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_ >= s_.size()) return false;
      const char e = s_[at_++];
      switch (e) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          uint32_t cp = 0;
          if (!Hex4(cp)) return false;
          // A high surrogate needs an escaped low one right after it: D83D then DE00 gives 0x10000
          // + (0x3D << 10) + 0x200 = 0x1F600.
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            uint32_t low = 0;
            if (!Word("\\u") || !Hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return false;
          }
          AppendUtf8(out, static_cast<char32_t>(cp));
          break;
        }
        default:
          return false;
      }
    }
    return false;
  }
  bool Number(double& out) {
    const std::size_t start = at_;
    if (at_ < s_.size() && s_[at_] == '-') ++at_;
    const auto digits = [&] {
      const std::size_t from = at_;
      while (at_ < s_.size() && s_[at_] >= '0' && s_[at_] <= '9') ++at_;
      return at_ > from;
    };
    if (!digits()) return false;
    if (at_ < s_.size() && s_[at_] == '.') {
      ++at_;
      if (!digits()) return false;
    }
    if (at_ < s_.size() && (s_[at_] == 'e' || s_[at_] == 'E')) {
      ++at_;
      if (at_ < s_.size() && (s_[at_] == '+' || s_[at_] == '-')) ++at_;
      if (!digits()) return false;
    }
    // strtod reads up to a terminating zero, which a view does not promise, so the characters just
    // checked are copied first.
    out = std::strtod(std::string(s_.substr(start, at_ - start)).c_str(), nullptr);
    return true;
  }
  bool Value(JsonValue& v, int depth) {
    // Bounds the recursion. The outermost value has depth 0, so 65 nested arrays still parse and a
    // 66th fails.
    if (depth > 64) return false;
    Space();
    if (at_ >= s_.size()) return false;
    const char c = s_[at_];
    if (c == '{') {
      ++at_;
      v.kind = JsonValue::Kind::kObject;
      if (Eat('}')) return true;
      do {
        std::string name;
        JsonValue member;
        if (!String(name) || !Eat(':') || !Value(member, depth + 1)) return false;
        // A repeated name keeps its last value.
        v.members[name] = std::move(member);
      } while (Eat(','));
      return Eat('}');
    }
    if (c == '[') {
      ++at_;
      v.kind = JsonValue::Kind::kArray;
      if (Eat(']')) return true;
      do {
        JsonValue item;
        if (!Value(item, depth + 1)) return false;
        v.items.push_back(std::move(item));
      } while (Eat(','));
      return Eat(']');
    }
    if (c == '"') {
      v.kind = JsonValue::Kind::kString;
      return String(v.text);
    }
    if (Word("true")) {
      v.kind = JsonValue::Kind::kBool;
      v.boolean = true;
      return true;
    }
    if (Word("false")) {
      v.kind = JsonValue::Kind::kBool;
      return true;
    }
    if (Word("null")) return true;
    // Whatever matched nothing above ends here, and Number refuses it for want of a digit; that is
    // how the bracket after the comma in "[1,]" fails.
    v.kind = JsonValue::Kind::kNumber;
    return Number(v.number);
  }

  std::string_view s_;
  std::size_t at_ = 0;
};

}  // namespace vz::testing
