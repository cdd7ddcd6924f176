/*
 * Finds a drop file and turns it into a DropFile in two layers. ReadDoor32 settles which file is
 * meant, refuses one that is missing, not plain or too large, and hands its text to ParseDoor32,
 * which knows nothing of paths. A fault found there names the line, and the reader puts the file's
 * name in front. Fields go purely by position; bad numbers are refused, while the user's name is
 * only filtered.
 */
#include "host/door/door32_file.h"

#include <charconv>
#include <filesystem>
#include <system_error>
#include <vector>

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

std::string Shown(std::string_view value) {
  std::string shown(1, '\'');
  shown += Printable(value.substr(0, 20));
  shown += '\'';
  return shown;
}
}  // namespace

std::optional<DropFile> ParseDoor32(std::string_view text, std::string* error) {
  const std::vector<std::string_view> lines = Lines(text);
  auto fail = [&](std::size_t line, const std::string& what) -> std::optional<DropFile> {
    if (error) *error = "line " + std::to_string(line) + ": " + what;
    return std::nullopt;
  };
  // Checked before any indexing, so lines[0] to lines[10] exist below.
  if (lines.size() < kLines) {
    if (error) {
      *error = "it has " + std::to_string(lines.size()) + " lines, a DOOR32.SYS has " +
               std::to_string(kLines);
    }
    return std::nullopt;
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
  drop.user = Printable(lines[6]);
  if (!Number(lines[8], drop.minutes_left)) {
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
    // Copied before the swap: testing `file` itself would let the second line undo the first.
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
  // On an error file_size gives the largest uintmax_t, so a size that cannot be learned is refused
  // here too.
  if (fs::file_size(file, ec) > kLargestFile) return fail("too large for a drop file");
  std::string text;
  if (!ReadWholeFile(file.string(), text)) return fail("it cannot be opened");
  std::string why;
  auto drop = ParseDoor32(text, &why);
  if (!drop) {
    if (error) *error = "drop file " + file.string() + ": " + why;
    return std::nullopt;
  }
  return drop;
}

}  // namespace vz
