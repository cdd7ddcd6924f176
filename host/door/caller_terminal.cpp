/*
 * Works out how a caller's terminal treats glyphs and its last column, by cursor reports or,
 * failing those, by name. The questions go out as one string, and each reply is fed to the probe
 * in order of arrival. A count of the position reports taken so far decides which question a reply
 * settles. The name lookup shares no state with the probe.
 */
#include "host/door/caller_terminal.h"

#include <cctype>
#include <charconv>
#include <vector>

namespace vz {

namespace {
// The numbers of ESC[a;b...R, in order; empty when the form is not that.
std::vector<int> Numbers(std::string_view report) {
  std::vector<int> numbers;
  std::size_t at = 2;  // after ESC [
  while (at < report.size()) {
    int n = 0;
    const auto [end, ec] = std::from_chars(report.data() + at, report.data() + report.size(), n);
    // A missing or overflowing number voids the whole report, so the caller sees no position at
    // all.
    if (ec != std::errc()) return {};
    numbers.push_back(n);
    at = static_cast<std::size_t>(end - report.data());
    if (at < report.size() && report[at] == ';') {
      ++at;
      continue;
    }
    break;
  }
  return numbers;
}

// Row 1, column `column`, whichever order the terminal gives them in: a DOS driver reports the
// column first.
bool IsTopRowAt(const std::vector<int>& position, int column) {
  return position.size() == 2 && ((position[0] == 1 && position[1] == column) ||
                                  (position[0] == column && position[1] == 1));
}
std::string Lowered(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lowered;
}
}  // namespace

EncodingHint HintFromNames(std::string_view terminal_type, std::string_view locale) {
  const std::string name = Lowered(terminal_type);
  // These names must match whole, while the modern families below match as prefixes, so
  // xterm-color counts as xterm.
  for (const std::string_view bbs : {"ansi", "ansi-bbs", "pcansi", "syncterm", "netrunner"}) {
    if (name == bbs) return EncodingHint::kCp437;
  }
  bool modern = name.find("256color") != std::string::npos;
  for (const std::string_view family : {"xterm", "screen", "tmux", "putty", "rxvt", "vte"}) {
    modern = modern || name.starts_with(family);
  }
  if (!modern) return EncodingHint::kNone;
  const std::string charset = Lowered(locale);
  const bool utf8_locale =
      charset.find("utf-8") != std::string::npos || charset.find("utf8") != std::string::npos;
  return locale.empty() || utf8_locale ? EncodingHint::kUtf8 : EncodingHint::kNone;
}

std::string CallerProbe::Questions() {
  return "\x1b[0m\x1b[2J\x1b[1;1H\xC2\xA0\x1b[6n"  // NO-BREAK SPACE in UTF-8
         "\x1b[?33$p"                              // DECRQM: bright backgrounds?
         "\x1b[?7l\x1b[1;80H.\x1b[6n";
}

void CallerProbe::TakeAnswer(std::string_view report) {
  if (report.size() < 4 || report.substr(0, 2) != "\x1b[") return;
  if (report.back() == 'y' && report.starts_with("\x1b[?33;")) {
    // 1 set, 3 permanently set.
    terminal_.ice = report == "\x1b[?33;1$y" || report == "\x1b[?33;3$y";
    return;
  }
  // Mode reports leave the count alone, and a third position report changes nothing.
  if (report.back() != 'R' || positions_ == 2) return;
  const std::vector<int> position = Numbers(report);
  terminal_.answered = true;
  if (positions_ == 0) {
    // One cell for the two bytes leaves the cursor at column 2 (1;2); two cells leave it at 3, so
    // utf8 stays false.
    terminal_.utf8 = IsTopRowAt(position, 2);
  } else {
    // With wrapping off the cursor stays at 1;80; any other reply, even an unreadable one, keeps
    // the cautious true.
    terminal_.last_cell_scrolls = !IsTopRowAt(position, 80);
  }
  ++positions_;
}

}  // namespace vz
