/*
 * Turns script text into items in one pass over its words: a leading + makes a wait, a leading @ a
 * timed key, and anything else has to be a key name. The first bad word ends the parse without a
 * script, so a caller never gets half of one. Times are checked here against kLongestMs, which
 * lets the feeder multiply them by a million without overflow.
 */
#include "host/headless/key_script.h"

#include <array>
#include <cctype>
#include <charconv>

#include "host/files/whole_file.h"

namespace vz {

namespace {

struct NamedKey {
  std::string_view name;
  PcKey key;
};

constexpr std::array<NamedKey, 15> kNamedKeys = {{
    {"enter", PcKey{13, scan::kEnter}},
    {"esc", PcKey{27, scan::kEscape}},
    {"space", PcKey{' ', scan::kSpace}},
    {"tab", PcKey{9, scan::kTab}},
    {"backspace", PcKey{8, scan::kBackspace}},
    {"up", ExtendedKey(scan::kUp)},
    {"down", ExtendedKey(scan::kDown)},
    {"left", ExtendedKey(scan::kLeft)},
    {"right", ExtendedKey(scan::kRight)},
    {"home", ExtendedKey(scan::kHome)},
    {"end", ExtendedKey(scan::kEnd)},
    {"pgup", ExtendedKey(scan::kPgUp)},
    {"pgdn", ExtendedKey(scan::kPgDn)},
    {"ins", ExtendedKey(scan::kIns)},
    {"del", ExtendedKey(scan::kDel)},
}};

std::optional<int64_t> ParseNumber(std::string_view s) {
  int64_t value = 0;
  if (s.empty()) return std::nullopt;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size() || value < 0) return std::nullopt;
  return value;
}

}  // namespace

MsReading ReadMilliseconds(std::string_view text, int64_t& ms) {
  // from_chars accepts a minus sign, so without this test -5 would parse and pass the upper limit
  // below.
  if (text.empty() || text[0] == '-') return MsReading::kNotANumber;
  int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Judged before the range, because from_chars moves past all the digits even when the number
  // overflows: a huge number with letters after it is not a number, and only one that is digits to
  // the end is too long.
  if (end != text.data() + text.size()) return MsReading::kNotANumber;
  if (ec == std::errc::result_out_of_range || (ec == std::errc() && value > kLongestMs))
    return MsReading::kTooLong;
  if (ec != std::errc()) return MsReading::kNotANumber;
  ms = value;
  return MsReading::kRead;
}

std::optional<ScriptKey> ParseKeyName(std::string_view name) {
  // A space cannot stand for itself, as it separates words; the table has a name for it instead.
  if (name.size() == 1 && name[0] > ' ' && name[0] < 127) {
    return ScriptKey{CharKey(static_cast<uint8_t>(name[0])), false};
  }
  if (name == "ctrl-c") return ScriptKey{PcKey{}, true};
  for (const NamedKey& k : kNamedKeys) {
    if (k.name == name) return ScriptKey{k.key, false};
  }
  // A lone "f" has already been taken as a character. The number counts from kF1, so f10 is kF1 +
  // 9.
  if (name.size() >= 2 && name[0] == 'f') {
    if (auto n = ParseNumber(name.substr(1)); n && *n >= 1 && *n <= 10) {
      return ScriptKey{ExtendedKey(static_cast<uint8_t>(scan::kF1 + *n - 1)), false};
    }
  }
  return std::nullopt;
}

std::optional<KeyScript> ParseKeyScript(std::string_view text, std::string* error) {
  KeyScript script;
  std::size_t pos = 0;
  auto fail = [&](std::string_view word) -> std::optional<KeyScript> {
    if (error) *error = "unknown key script word '" + std::string(word) + "'";
    return std::nullopt;
  };
  // A time that would not fit the emulated clock's nanoseconds.
  auto too_long = [&](const char* what, std::string_view word) -> std::optional<KeyScript> {
    if (error) {
      *error = std::string("a ") + what + " beyond " + std::to_string(kLongestMs) + " ms: '" +
               std::string(word) + "'";
    }
    return std::nullopt;
  };
  while (pos < text.size()) {
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
    if (pos >= text.size()) break;
    if (text[pos] == '#' &&
        (pos + 1 >= text.size() || std::isspace(static_cast<unsigned char>(text[pos + 1])))) {
      // A comment runs to the end of the line.
      while (pos < text.size() && text[pos] != '\n') ++pos;
      continue;
    }
    std::size_t end = pos;
    while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
    const std::string_view word = text.substr(pos, end - pos);
    pos = end;

    // The length test leaves a lone + to be read as a key, and the one for @ below does the same.
    if (word.size() > 1 && word[0] == '+') {
      int64_t ms = 0;
      const MsReading reading = ReadMilliseconds(word.substr(1), ms);
      if (reading == MsReading::kTooLong) return too_long("wait", word);
      if (reading != MsReading::kRead) return fail(word);
      script.items.push_back(ScriptItem{ScriptItem::Kind::kWait, {}, ms});
    } else if (word.size() > 1 && word[0] == '@') {
      // The first colon splits the word, so "@5::" presses a colon at 5 ms, and "@:x" fails for
      // want of a time.
      const std::size_t colon = word.find(':');
      if (colon == std::string_view::npos) return fail(word);
      int64_t ms = 0;
      const MsReading reading = ReadMilliseconds(word.substr(1, colon - 1), ms);
      auto key = ParseKeyName(word.substr(colon + 1));
      // A time is reported as too long only when the key name is good; with both wrong, the word
      // counts as unknown.
      if (reading == MsReading::kTooLong && key) return too_long("time", word);
      if (reading != MsReading::kRead || !key) return fail(word);
      script.items.push_back(ScriptItem{ScriptItem::Kind::kTimedKey, *key, ms});
    } else {
      auto key = ParseKeyName(word);
      if (!key) return fail(word);
      script.items.push_back(ScriptItem{ScriptItem::Kind::kKey, *key, 0});
    }
  }
  return script;
}

std::optional<KeyScript> LoadKeyScript(const std::string& path, std::string* error) {
  std::string text, parse_error;
  if (!ReadWholeFile(path, text)) {
    if (error) *error = "cannot read key script " + path;
    return std::nullopt;
  }
  auto script = ParseKeyScript(text, &parse_error);
  // The parser writes to a string of its own, so the path can be put in front and a null `error`
  // is left alone.
  if (!script && error) *error = path + ": " + parse_error;
  return script;
}

}  // namespace vz
