// What the caller's terminal is, found by asking it before the magazine starts: whether it
// takes UTF-8 (a two-byte character moves its cursor one column, not two), whether writing
// its last column moves on at once (as DOS did: writing the bottom-right cell would scroll),
// and whether its SGR 5 brightens backgrounds (iCE colours) instead of blinking.
#pragma once

#include <string>
#include <string_view>

namespace vz {

struct CallerTerminal {
  bool utf8 = false;              // code page 437 unless it says otherwise
  bool last_cell_scrolls = true;  // so the bottom-right cell is never written with a glyph
  bool ice = false;
  bool answered = false;  // it answered the questions at all
};

// What the terminal's name (telnet's terminal type, or TERM on a terminal line) and the locale
// (LC_ALL, LC_CTYPE or LANG, the first set) say of its glyphs, for a terminal that does not
// answer the questions: a BBS terminal's name says code page 437; a modern one's says UTF-8
// unless a locale is known and says otherwise.
enum class EncodingHint { kNone, kUtf8, kCp437 };
EncodingHint HintFromNames(std::string_view terminal_type, std::string_view locale);

// Asks the questions and reads the answers.
class CallerProbe {
 public:
  // What is sent: on a cleared screen a two-byte UTF-8 character at the top left and a cursor
  // position request; a request for the mode that makes SGR 5 a bright background; autowrap
  // turned off (which the door keeps), a dot in the last column and a second position request.
  // The screen is cleared again before anything is drawn.
  static std::string Questions();

  // A terminal answer (ESC[...R or ESC[...$y) that arrived; others are ignored.
  void TakeAnswer(std::string_view report);
  // Both position requests are answered: everything the terminal will tell has come (it answers
  // in order, so the mode report, if any, came before the second).
  bool Done() const { return positions_ == 2; }
  const CallerTerminal& terminal() const { return terminal_; }

 private:
  int positions_ = 0;
  CallerTerminal terminal_;
};

}  // namespace vz
