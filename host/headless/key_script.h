// The key scripts of headless runs: "enter +500 down down esc @1200:space q".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/pc_key.h"

namespace vz {

// The longest time a script or the command line may give, in ms: the most whose nanoseconds
// still fit the emulated clock.
inline constexpr int64_t kLongestMs = INT64_MAX / 1'000'000;

enum class MsReading { kRead, kNotANumber, kTooLong };

// A whole count of milliseconds, 0 to kLongestMs.
MsReading ReadMilliseconds(std::string_view text, int64_t& ms);

struct ScriptKey {
  PcKey key{};
  bool ctrl_break = false;
};

// One entry of a script: a key for when the program asks, a wait, or a key at a fixed time.
struct ScriptItem {
  enum class Kind { kKey, kWait, kTimedKey };
  Kind kind = Kind::kKey;
  ScriptKey key{};
  int64_t ms = 0;  // the wait, or the emulated time of a timed key
};

struct KeyScript {
  std::vector<ScriptItem> items;
};

// Parses a whitespace-separated script; returns nothing and sets `error` on a bad word.
std::optional<KeyScript> ParseKeyScript(std::string_view text, std::string* error);

// Reads and parses the script in the file at `path`; returns nothing and sets `error` ("cannot
// read key script PATH", or the bad word with the file's name) when it cannot.
std::optional<KeyScript> LoadKeyScript(const std::string& path, std::string* error);

// One key name ("enter", "f3", "ctrl-c", "x") as a key.
std::optional<ScriptKey> ParseKeyName(std::string_view name);

}  // namespace vz
