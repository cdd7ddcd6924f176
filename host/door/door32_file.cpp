#include "host/door/door32_file.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

#include "formats/printable_text.h"
#include "host/files/whole_file.h"

namespace vz {

namespace {
constexpr std::size_t kLines = 11;
constexpr std::size_t kLongestUser = 40;
// A drop file is a few hundred bytes; anything much larger is not one.
constexpr std::uintmax_t kLargestFile = 64 * 1024;

// A blank line still gives an entry, since fields go by position. The views point into `text`,
// which must outlive them. A final line end adds no entry.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty() && lines.size() < kLines) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
      line.remove_suffix(1);
    }
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The number must fill the whole of `s`, fit an int and not be negative: "12x", "+5", "-1" and an
// empty line all fail. `out` may have changed on failure ("12x" leaves 12).
bool Number(std::string_view s, int& out) {
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return !s.empty() && ec == std::errc() && end == s.data() + s.size() && out >= 0;
}

// Minutes of any number of digits: a BBS's "unlimited" may not fit an int, and it is still a
// time, kept to kMostMinutesLeft.
bool Minutes(std::string_view s, int& out) {
  if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  int64_t minutes = 0;
  for (const char c : s) minutes = std::min<int64_t>(minutes * 10 + (c - '0'), kMostMinutesLeft);
  out = static_cast<int>(minutes);
  return true;
}

// The caller's handle as it may be shown: printable characters only, never a control byte that
// would reach the caller's terminal as a command.
std::string Printable(std::string_view name) {
  std::string out;
  for (char c : name) {
    const auto b = static_cast<unsigned char>(c);
    if ((b >= 0x20 && b < 0x7F) || (b >= 0x80 && b < 0xFF)) out += c;
    if (out.size() == kLongestUser) break;
  }
  return out;
}

// A value as a fault quotes it: every byte seen, a control byte (a NUL among them) as \xHH.
std::string Shown(std::string_view value) {
  std::string shown(1, '\'');
  shown += PrintableText(value.substr(0, 20));
  shown += '\'';
  return shown;
}
}  // namespace

int64_t DropFile::TimeLeftNs() const {
  constexpr int64_t kNsPerMinute = 60'000'000'000;
  static_assert(kMostMinutesLeft <= INT64_MAX / kNsPerMinute);
  return int64_t{std::clamp(minutes_left, 0, kMostMinutesLeft)} * kNsPerMinute;
}

std::optional<DropFile> ParseDoor32(std::string_view text, Door32Fault* fault) {
  const std::vector<std::string_view> lines = Lines(text);
  auto fail = [&](std::size_t line, const std::string& what) -> std::optional<DropFile> {
    if (fault) *fault = {line, what};
    return std::nullopt;
  };
  if (lines.size() < kLines) {
    return fail(lines.size() + 1, "the file ends after " + std::to_string(lines.size()) +
                                      " lines; a DOOR32.SYS has " + std::to_string(kLines));
  }
  DropFile drop;
  int comm = 0;
  if (!Number(lines[0], comm) || comm > 2) {
    return fail(1, "the comm type is not 0, 1 or 2 (" + Shown(lines[0]) + ")");
  }
  drop.comm_type = static_cast<CommType>(comm);
  if (!Number(lines[1], drop.comm_handle)) {
    return fail(2, "the comm handle is not a descriptor number (" + Shown(lines[1]) + ")");
  }
  // Standard error is where the door's own messages go (under systemd, the journal): a BBS
  // never hands a caller's line over there.
  if (drop.comm_type != CommType::kLocal && drop.comm_handle == 2) {
    return fail(2, "the comm handle 2 is the door's standard error, never a caller's line");
  }
  drop.user = Printable(lines[6]);
  if (!Minutes(lines[8], drop.minutes_left)) {
    return fail(9, "the time left is not a number of minutes (" + Shown(lines[8]) + ")");
  }
  if (!Number(lines[9], drop.emulation)) {
    return fail(10, "the emulation is not a number (" + Shown(lines[9]) + ")");
  }
  if (!Number(lines[10], drop.node)) {
    return fail(11, "the node is not a number (" + Shown(lines[10]) + ")");
  }
  return drop;
}

std::optional<DropFile> ReadDoor32(const std::string& path, std::string* error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path file = path;
  if (fs::is_directory(file, ec)) {
    file /= "DOOR32.SYS";
    if (!fs::exists(file, ec)) file.replace_filename("door32.sys");
  } else if (!fs::exists(file, ec)) {
    const std::string name = file.filename().string();
    if (name == "DOOR32.SYS") file.replace_filename("door32.sys");
    if (name == "door32.sys") file.replace_filename("DOOR32.SYS");
  }
  const auto fail = [&](const std::string& why) -> std::optional<DropFile> {
    if (error) *error = "cannot read drop file " + path + ": " + why;
    return std::nullopt;
  };
  if (!fs::exists(file, ec)) return fail("no such file");
  if (!fs::is_regular_file(file, ec)) return fail("not a plain file");
  if (fs::file_size(file, ec) > kLargestFile) return fail("too large for a drop file");
  std::string text;
  if (!ReadWholeFile(file.string(), text)) return fail("it cannot be opened");
  Door32Fault fault;
  auto drop = ParseDoor32(text, &fault);
  if (!drop) {
    if (error) *error = file.string() + ":" + std::to_string(fault.line) + ": " + fault.what;
    return std::nullopt;
  }
  drop->path = file.string();
  return drop;
}

}  // namespace vz
