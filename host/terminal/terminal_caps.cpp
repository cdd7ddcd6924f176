/*
 * Looks up a terminal's abilities in terminfo and picks a colour depth from them. The lookup makes
 * the entry curses' current terminal, copies what it needs, then puts the earlier one back.
 */
#include "host/terminal/terminal_caps.h"

#include <curses.h>
#include <term.h>

namespace vz {

namespace {
constexpr int kDirectColours = 1 << 24;

// A string capability, or empty where the entry lacks it.
std::string StringCap(const char* name) {
  const char* value = tigetstr(const_cast<char*>(name));
  // Null means the capability is absent, -1 that the name is no string capability.
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return value;
}

bool FlagCap(const char* name) {
  return tigetflag(const_cast<char*>(name)) > 0;
}
}  // namespace

TerminalCaps ReadTerminalCaps(const std::string& term) {
  TerminalCaps caps;
  // With a status pointer, setupterm returns its errors; given null it would print a message and
  // exit.
  int status = 0;
  // Nothing is written: the descriptor only matters to programs that go on to use curses.
  TERMINAL* const before = cur_term;
  if (term.empty() || setupterm(term.c_str(), -1, &status) != OK) {
    // An empty TERM leaves cur_term unchanged, and deleting it then would free the caller's
    // terminal.
    if (before != cur_term) del_curterm(cur_term);
    set_curterm(before);
    return caps;
  }
  caps.known = true;
  caps.cursor_addressing = !StringCap("cup").empty();
  caps.enter_screen = StringCap("smcup");
  caps.leave_screen = StringCap("rmcup");
  // Both or neither: a second screen entered must also be left.
  if (caps.enter_screen.empty() || caps.leave_screen.empty()) {
    caps.enter_screen.clear();
    caps.leave_screen.clear();
  }
  caps.colours = tigetnum(const_cast<char*>("colors"));
  caps.direct_colour = FlagCap("RGB") || FlagCap("Tc") || caps.colours >= kDirectColours;
  caps.cursor_style = !StringCap("Ss").empty();
  del_curterm(cur_term);
  set_curterm(before);
  return caps;
}

ColourDepth ChooseDepth(ColourChoice choice, const TerminalCaps& caps, const std::string& colorterm,
                        const std::string& term) {
  if (choice == ColourChoice::kTrueColour) return ColourDepth::kTrueColour;
  if (choice == ColourChoice::k256) return ColourDepth::k256;
  if (choice == ColourChoice::k16) return ColourDepth::k16;
  if (colorterm == "truecolor" || colorterm == "24bit") return ColourDepth::kTrueColour;
  if (caps.direct_colour || term.ends_with("-direct")) return ColourDepth::kTrueColour;
  // A found entry without a colour count has -1, so it gets 16 colours.
  if (caps.known && caps.colours < 256) return ColourDepth::k16;
  return ColourDepth::k256;
}

}  // namespace vz
