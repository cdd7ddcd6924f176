// A door's caller in the tests: its screen, the bytes it received drawn by the program's own
// DOS ANSI driver, compared cell by cell with the magazine's own screen; a walk of the magazine
// as a caller makes it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "formats/ansi_bbs.h"
#include "formats/cp437.h"
#include "output/tests/output_rig.h"
#include "shell/tests/session.h"
#include "testing/telnet_caller.h"

namespace vz::testing {

// Keys as a telnet caller types them.
inline constexpr std::string_view kEnter{"\r\0", 2};  // CR NUL
inline constexpr std::string_view kEscape = "\x1b";
inline constexpr std::string_view kLeft = "\x1b[D";

// What the caller sees: the bytes it received, drawn by the program's own DOS ANSI driver (UTF-8
// turned back into code page 437 first). A caller whose terminal keeps to its last column (as
// the door's autowrap off leaves it) has a glyph there written in place, the cursor staying; the
// DOS driver would move on and, in the bottom-right cell, scroll.
class CallerScreen {
 public:
  explicit CallerScreen(bool utf8, bool keeps_last_column = false)
      : utf8_(utf8), keeps_last_column_(keeps_last_column) {}
  void Catch(const std::string& data) {
    std::string_view fresh = std::string_view(data).substr(fed_);
    fed_ = data.size();
    if (!utf8_) {
      Draw(fresh);
      return;
    }
    undecoded_ += fresh;
    std::size_t at = 0;
    std::string bytes;
    while (at < undecoded_.size()) {
      const auto lead = static_cast<unsigned char>(undecoded_[at]);
      const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
      if (at + length > undecoded_.size()) break;  // the rest comes with the next piece
      if (lead < 0x80) {                           // sequences and text as they are
        bytes += undecoded_[at++];
        continue;
      }
      const auto cp = NextUtf8(undecoded_, at);
      const auto byte = cp ? UnicodeToCp437(*cp) : std::nullopt;
      bytes += static_cast<char>(byte ? *byte : '?');
    }
    undecoded_.erase(0, at);
    Draw(bytes);
  }
  const Machine& pc() const { return rig_.t.pc; }

 private:
  void Draw(std::string_view bytes) {
    if (!keeps_last_column_) {
      rig_.Feed(bytes);
      return;
    }
    Machine& pc = rig_.t.pc;
    for (const char c : bytes) {
      const auto byte = static_cast<uint8_t>(c);
      // Only glyphs outside ESC [ parameters final-byte sequences are written to a cell.
      if (sequence_ == Sequence::kAfterEscape) {
        sequence_ = byte == '[' ? Sequence::kParameters : Sequence::kNone;
      } else if (sequence_ == Sequence::kParameters) {
        if (byte >= 0x40 && byte <= 0x7E) sequence_ = Sequence::kNone;
      } else if (byte == 0x1B) {
        sequence_ = Sequence::kAfterEscape;
      } else if (byte != 7 && byte != 8 && byte != 10 && byte != 13 &&
                 pc.CursorColumn() == kColumns) {
        uint8_t* cell = pc.TextScreen() + Frame::Offset(kColumns, pc.CursorRow());
        cell[0] = byte;
        cell[1] = pc.CurrentAttr();
        continue;
      }
      rig_.Feed(std::string_view(&c, 1));
    }
  }

  enum class Sequence { kNone, kAfterEscape, kParameters };
  bool utf8_ = false;
  bool keeps_last_column_ = false;
  Sequence sequence_ = Sequence::kNone;
  std::size_t fed_ = 0;
  std::string undecoded_;
  OutputRig rig_;
};

// The cells where the caller's screen does not show what the magazine's does, as "row/column"
// (at most a few): the glyph as a caller's line carries it, its background, and its foreground
// where the glyph shows one. The bottom-right cell of a caller whose terminal would scroll
// there shows only its background.
inline std::vector<std::string> Differences(const Machine& caller, const Machine& magazine,
                                            int rows, bool last_cell_scrolls, bool colours = true,
                                            bool ice = false) {
  // Bit 7 goes with the background where it brightens it.
  const uint8_t fg_bits = ice ? 0x0F : 0x8F;
  const uint8_t bg_bits = ice ? 0xF0 : 0x70;
  std::vector<std::string> out;
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const uint8_t want = LineByteForCell(magazine.CharAt(column, row));
      const uint8_t want_attr = magazine.AttrAt(column, row);
      const uint8_t got = caller.CharAt(column, row);
      const uint8_t got_attr = caller.AttrAt(column, row);
      const bool last = column == kColumns && row == rows && last_cell_scrolls;
      const bool blank = want == ' ' || want == 0xFF || want == 0 || last;
      const bool full_block = want == 0xDB && !last;  // shows no background
      const bool same = (last || got == want || (blank && (got == ' ' || got == 0))) &&
                        (!colours || full_block || (got_attr & bg_bits) == (want_attr & bg_bits)) &&
                        (!colours || blank || (got_attr & fg_bits) == (want_attr & fg_bits));
      if (!same && out.size() < 5) {
        out.push_back(std::to_string(row) + "/" + std::to_string(column) + " '" +
                      std::string(1, static_cast<char>(got)) + "' " + std::to_string(got_attr) +
                      " for '" + std::string(1, static_cast<char>(want)) + "' " +
                      std::to_string(want_attr));
      }
    }
  }
  return out;
}

// The magazine's own screen after a key script, headless.
struct Reference {
  explicit Reference(const std::string& keys) : session(keys) {}
  Session session;
};

// The caller's part: called after each look at the line with the caller and its screen; returns
// false to hang up.
using CallerActs = std::function<bool(TelnetCaller&, CallerScreen&)>;

// A walk of the magazine as a caller makes it: each key typed once the caller's screen shows
// what the magazine showed headless before that key.
struct Step {
  std::string reference_keys;  // the headless keys that bring the magazine to this screen
  int rows;                    // rows compared (the main menu's marquee row moves)
  std::string type;            // then typed
  bool colours = true;         // the intro's raster bars colour its rows as they pass
};

inline CallerActs Walk(const std::vector<Step>& steps, bool last_cell_scrolls, std::size_t& reached,
                       std::string& failure, bool ice = false) {
  auto references = std::make_shared<std::vector<std::unique_ptr<Reference>>>();
  for (const Step& step : steps)
    references->push_back(std::make_unique<Reference>(step.reference_keys));
  return [=, &reached, &failure](TelnetCaller& caller, CallerScreen& screen) {
    if (reached == steps.size()) return true;  // the last step: wait for the door to end
    const Step& step = steps[reached];
    const auto differences = Differences(screen.pc(), (*references)[reached]->session.pc(),
                                         step.rows, last_cell_scrolls, step.colours, ice);
    if (!differences.empty()) {
      failure = step.reference_keys + ": " + differences.front();
      return true;
    }
    failure.clear();
    caller.Type(step.type);
    ++reached;
    return true;
  };
}

}  // namespace vz::testing
