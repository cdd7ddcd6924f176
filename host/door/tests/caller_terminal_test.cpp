/*
 * Checks what CallerProbe concludes from a terminal's answers, what HintFromNames makes of a
 * terminal type and locale, and how the probe's question text is laid out. The answers are fed in
 * as literal escape sequences, so no terminal is needed.
 */
#include "host/door/caller_terminal.h"

#include <gtest/gtest.h>

#include <vector>

namespace vz {
namespace {

// The first position answer follows the two bytes C2 A0 printed at the left edge: column 2 means
// they were read as one UTF-8 character, column 3 as two separate glyphs. The second follows a dot
// in column 80: still on row 1, the last cell is harmless; on row 2, it wrapped. "3;1" then "1;2"
// is the same pair with the column first: column 3, then row 2.
TEST(CallerProbeTest, TheAnswersTellWhatTheTerminalIs) {
  const struct {
    std::vector<std::string> answers;
    bool utf8, last_cell_scrolls, ice, done;
  } cases[] = {
      {{"\x1b[1;2R", "\x1b[1;80R"}, true, false, false, true},                  // a modern terminal
      {{"\x1b[1;3R", "\x1b[2;1R"}, false, true, false, true},                   // it wraps at once
      {{"\x1b[3;1R", "\x1b[1;2R"}, false, true, false, true},                   // DOS: column first
      {{"\x1b[2;1R", "\x1b[80;1R"}, true, false, false, true},                  // column first too
      {{"\x1b[1;3R", "\x1b[?33;1$y", "\x1b[1;80R"}, false, false, true, true},  // iCE colours
      {{"\x1b[1;3R", "\x1b[?33;2$y", "\x1b[1;80R"}, false, false, false, true},
      {{"\x1b[1;3R"}, false, true, false, false},  // still waiting for the second answer
      {{}, false, true, false, false},
      {{"\x1b[1;2R", "\x1b[1;80R", "\x1b[5;5R"}, true, false, false, true},  // later ones ignored
  };
  for (const auto& c : cases) {
    // A fresh probe for each case, since answers build on one another. With none, it assumes the
    // cautious side: no UTF-8, and a last cell that scrolls.
    CallerProbe probe;
    for (const std::string& answer : c.answers) probe.TakeAnswer(answer);
    EXPECT_EQ(probe.terminal().utf8, c.utf8) << c.answers.size();
    EXPECT_EQ(probe.terminal().last_cell_scrolls, c.last_cell_scrolls) << c.answers.size();
    EXPECT_EQ(probe.terminal().ice, c.ice) << c.answers.size();
    EXPECT_EQ(probe.Done(), c.done) << c.answers.size();
    // One answer is enough for `answered`, though Done still waits for the second position.
    EXPECT_EQ(probe.terminal().answered, !c.answers.empty());
  }
}

TEST(CallerProbeTest, TheTerminalsNameAndLocaleHintAtItsGlyphs) {
  const struct {
    const char* terminal_type;
    const char* locale;
    EncodingHint hint;
  } cases[] = {
      {"XTERM", "", EncodingHint::kUtf8},  // telnet's names come in capitals
      {"xterm-256color", "en_GB.UTF-8", EncodingHint::kUtf8},
      {"foot-256color", "C.utf8", EncodingHint::kUtf8},
      {"screen.xterm", "", EncodingHint::kUtf8},
      {"tmux-256color", "de_DE.UTF-8", EncodingHint::kUtf8},
      {"PuTTY", "", EncodingHint::kUtf8},
      {"xterm", "en_US.ISO-8859-1", EncodingHint::kNone},  // a locale that says otherwise
      {"xterm", "C", EncodingHint::kNone},
      {"ANSI", "", EncodingHint::kCp437},
      {"ansi-bbs", "en_US.UTF-8", EncodingHint::kCp437},  // the terminal's name goes first
      {"SyncTERM", "", EncodingHint::kCp437},
      {"netrunner", "", EncodingHint::kCp437},
      {"vt100", "en_US.UTF-8", EncodingHint::kNone},
      {"", "en_US.UTF-8", EncodingHint::kNone},
      {"ansi-256color-ish", "", EncodingHint::kUtf8},
  };
  // An empty locale does not count against xterm, while "C" does. The "ansi-256color-ish" case
  // keeps a bare "ansi" prefix from being enough for CP437.
  for (const auto& c : cases) {
    EXPECT_EQ(HintFromNames(c.terminal_type, c.locale), c.hint)
        << c.terminal_type << " / " << c.locale;
  }
}

TEST(CallerProbeTest, TheQuestionsLeaveAutowrapOff) {
  const std::string questions = CallerProbe::Questions();
  EXPECT_TRUE(questions.starts_with("\x1b[0m\x1b[2J\x1b[1;1H\xC2\xA0\x1b[6n")) << questions;
  // Autowrap has to be off before the dot is written in column 80, or the dot itself could move
  // the cursor to the next row.
  EXPECT_NE(questions.find("\x1b[?7l\x1b[1;80H.\x1b[6n"), std::string::npos);
}

}  // namespace
}  // namespace vz
