// Terminal capabilities from the terminfo entries every Debian has, and the colours chosen.
#include "host/terminal/terminal_caps.h"

#include <gtest/gtest.h>

namespace vz {
namespace {

// A name with no terminfo entry, the empty one included, comes back with known false but its other
// abilities on: only an entry that was found can rule one out, as "dumb" does for cursor
// addressing.
TEST(TerminalCaps, ReadFromTerminfo) {
  struct Case {
    const char* term;
    bool known, cursor_addressing, second_screen, cursor_style;
  } cases[] = {
      {"xterm-256color", true, true, true, true},
      {"xterm", true, true, true, true},
      {"tmux-256color", true, true, true, true},
      {"screen", true, true, true, false},
      {"linux", true, true, false, false},  // the console has one screen
      {"vt100", true, true, false, false},
      {"dumb", true, false, false, false},  // cannot place the cursor
      {"no-such-terminal-here", false, true, true, true},
      {"", false, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    const TerminalCaps caps = ReadTerminalCaps(c.term);
    EXPECT_EQ(caps.known, c.known);
    EXPECT_EQ(caps.cursor_addressing, c.cursor_addressing);
    EXPECT_EQ(!caps.enter_screen.empty(), c.second_screen);
    // The two strings come as a pair, both set or both empty, so a program that enters the second
    // screen also has the means to leave it.
    EXPECT_EQ(caps.enter_screen.empty(), caps.leave_screen.empty());
    EXPECT_EQ(caps.cursor_style, c.cursor_style);
    EXPECT_FALSE(caps.direct_colour);
  }
  EXPECT_EQ(ReadTerminalCaps("screen").enter_screen, "\x1b[?1049h");
  // Only the start is compared, because an xterm entry may put further sequences after the switch
  // back.
  EXPECT_TRUE(ReadTerminalCaps("xterm").leave_screen.starts_with("\x1b[?1049l"));
}

// A forced choice beats every hint. Under kAuto a direct-colour entry, a COLORTERM of "truecolor"
// or "24bit", or the name "xterm-direct" gives 24-bit colour; another COLORTERM value such as
// "yes" changes nothing.
TEST(TerminalCaps, ColourDepthChosen) {
  struct Case {
    ColourChoice choice;
    bool direct_entry;
    const char* colorterm;
    const char* term;
    ColourDepth depth;
  } cases[] = {
      {ColourChoice::kAuto, false, "", "xterm-256color", ColourDepth::k256},
      {ColourChoice::kAuto, false, "truecolor", "xterm-256color", ColourDepth::kTrueColour},
      {ColourChoice::kAuto, false, "24bit", "screen", ColourDepth::kTrueColour},
      {ColourChoice::kAuto, false, "yes", "xterm", ColourDepth::k256},
      {ColourChoice::kAuto, true, "", "foot", ColourDepth::kTrueColour},
      {ColourChoice::kAuto, false, "", "xterm-direct", ColourDepth::kTrueColour},
      {ColourChoice::k256, true, "truecolor", "xterm-direct", ColourDepth::k256},
      {ColourChoice::kTrueColour, false, "", "linux", ColourDepth::kTrueColour},
      {ColourChoice::k16, true, "truecolor", "xterm-direct", ColourDepth::k16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.colorterm) + " " + c.term);
    // Nothing is read from terminfo here: the caps keep their defaults except direct_colour. That
    // is why "xterm" ends at k256 in this table but at k16 in the next test, where its real entry
    // is read.
    TerminalCaps caps;
    caps.direct_colour = c.direct_entry;
    EXPECT_EQ(ChooseDepth(c.choice, caps, c.colorterm, c.term), c.depth);
  }
}

// The depth each entry gets by itself: the 16 colours where it has 8 or 16 (or none at all), the
// palette or 24-bit colour where it has those.
TEST(TerminalCaps, ColourDepthFromTheEntry) {
  const struct {
    const char* term;
    ColourDepth depth;
  } cases[] = {
      {"linux", ColourDepth::k16},
      {"vt100", ColourDepth::k16},
      {"screen", ColourDepth::k16},
      {"xterm", ColourDepth::k16},
      {"xterm-256color", ColourDepth::k256},
      {"tmux-256color", ColourDepth::k256},
      {"xterm-direct", ColourDepth::kTrueColour},
      {"no-such-terminal-here", ColourDepth::k256},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term);
    // The empty COLORTERM leaves the decision to the entry and the name. An unknown terminal gets
    // k256, more than the k16 of a known "vt100".
    EXPECT_EQ(ChooseDepth(ColourChoice::kAuto, ReadTerminalCaps(c.term), "", c.term), c.depth);
  }
  EXPECT_EQ(ChooseDepth(ColourChoice::kAuto, ReadTerminalCaps("linux"), "truecolor", "linux"),
            ColourDepth::kTrueColour)
      << "COLORTERM says more than the entry";
}

}  // namespace
}  // namespace vz
