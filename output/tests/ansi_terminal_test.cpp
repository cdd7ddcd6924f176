/*
 * Drives the whole ANSI terminal, parser and executor together, and checks what ends up on the
 * emulated screen. Most behaviour sits in one table of cases, each giving a start state, the bytes
 * to feed and the expected cells, cursor and attribute. The separate tests cover what the table
 * cannot express: sequences checked byte by byte, answers sent to the remote side, a reset in
 * mid-sequence, installed hooks and the locked mode commands. Each case builds its own OutputRig,
 * so attribute flags and saved positions do not leak between cases.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/tests/output_rig.h"

namespace vz {
namespace {

using testing::OutputRig;
using testing::WithoutLine;

// Fills the 25 rows with dots in attribute 7 so that erasing shows.
void FillDots(Machine& pc) {
  // Written straight into screen memory, a character and then its attribute for each cell, so
  // neither the cursor nor the current attribute takes part.
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      pc.TextScreen()[Frame::Offset(column, row)] = '.';
      pc.TextScreen()[Frame::Offset(column, row) + 1] = 7;
    }
  }
}

// A run of cells expected on one row, starting at a 1-based column and row. The length of `chars`
// sets how many cells are compared, so trailing blanks in it also prove that nothing more was
// drawn.
struct Shows {
  int column, row;
  std::string chars;
  // An int rather than a byte, so that -1 stays apart from all 256 attributes.
  int attr = -1;  // every one of those cells has it, unless -1
};

// One row of the table. Fields left out still assert something: the end values default to
// "unchanged", so a case that names only an attribute also checks that the cursor stayed put.
// Designated initialisers must follow the order of declaration, so a new field has to be placed
// with that in mind.
struct AnsiCase {
  const char* name;
  std::string bytes;
  int column = 1, row = 1;  // cursor at the start
  uint8_t attr = 7;         // CurrentAttr at the start
  bool dots = false;        // screen filled with dots first
  std::vector<Shows> shows = {};
  int end_column = -1, end_row = -1;  // -1: where it started
  int end_attr = -1;                  // -1: as it started
};

const std::string E = "\x1b";
// Like E, this has to stay above kCases: objects in one source file are initialised in order, and
// the table copies both strings while it is being built.
const std::string kBlank80(80, ' ');

// Attributes are written in hex as background and foreground halves, with 0x80 for blink and 0x08
// for bright. ESC[31;46m gives 0x34 because ANSI red, 1, is PC colour 4 and ANSI cyan, 6, is PC
// colour 3. Order matters within a sequence: 5 then 44 ends at 0x17, while 44 then 5 ends at 0x97.
// For the cursor, 300 columns right of column 10 is 310, and 310 - 256 = 54; 110 fits in 8 bits
// but lies past column 80, so that move is dropped.
const AnsiCase kCases[] = {
    // Text and colours.
    {.name = "plain text", .bytes = "Hi", .shows = {{1, 1, "Hi", 7}}, .end_column = 3},
    {.name = "ESC[m is SGR 1: bright on",
     .bytes = E + "[mX",
     .shows = {{1, 1, "X", 0x0F}},
     .end_column = 2,
     .end_attr = 0x0F},
    {.name = "ESC[0m", .bytes = E + "[0m", .attr = 0x1E, .end_attr = 7},
    {.name = "ESC[5;44m drops blink", .bytes = E + "[5;44m", .end_attr = 0x17},
    {.name = "ESC[44;5m keeps it", .bytes = E + "[44;5m", .end_attr = 0x97},
    {.name = "ESC[7m", .bytes = E + "[7m", .end_attr = 0x70},
    {.name = "ESC[5;7m: blink swapped into bright, then cleared",
     .bytes = E + "[5;7m",
     .end_attr = 0x78},
    {.name = "ESC[1;7m: bright after the swap", .bytes = E + "[1;7m", .end_attr = 0x78},
    {.name = "blink while reversed turns into bright",
     .bytes = E + "[7m" + E + "[5m",
     .end_attr = 0x78},
    {.name = "ESC[27m brings the swapped blink back",
     .bytes = E + "[5;7m" + E + "[27m",
     .end_attr = 0x87},
    {.name = "background while reversed lands in the foreground",
     .bytes = E + "[7;44m",
     .end_attr = 0x71},
    {.name = "ESC[4m: a colour screen cannot underline, so it shows bright",
     .bytes = E + "[4mX",
     .attr = 0x12,
     .shows = {{1, 1, "X", 0x1A}},
     .end_column = 2,
     .end_attr = 0x1A},
    {.name = "ESC[1;30m", .bytes = E + "[1;30m", .end_attr = 8},
    {.name = "ESC[8m", .bytes = E + "[8m", .end_attr = 0},
    {.name = "ESC[8m while bright", .bytes = E + "[1m" + E + "[8m", .end_attr = 8},
    {.name = "ANSI colour order to PC order", .bytes = E + "[31;46m", .end_attr = 0x34},
    {.name = "unknown SGR values still apply bright",
     .bytes = E + "[1m" + E + "[99m",
     .attr = 0x12,
     .end_attr = 0x1A},
    // Cursor moves.
    {.name = "ESC[A", .bytes = E + "[A", .column = 4, .row = 3, .end_row = 2},
    {.name = "ESC[0A means 1", .bytes = E + "[0A", .column = 4, .row = 3, .end_row = 2},
    {.name = "ESC[5A on row 3 stops at row 1",
     .bytes = E + "[5A",
     .column = 4,
     .row = 3,
     .end_row = 1},
    {.name = "ESC[B", .bytes = E + "[3B", .column = 4, .row = 3, .end_row = 6},
    {.name = "ESC[D past column 1", .bytes = E + "[9D", .column = 4, .row = 3, .end_column = 1},
    {.name = "no clamping at the bottom: off the screen, ignored",
     .bytes = E + "[30B",
     .column = 4,
     .row = 3},
    {.name = "ESC[H", .bytes = E + "[H", .column = 9, .row = 9, .end_column = 1, .end_row = 1},
    {.name = "ESC[0;0H",
     .bytes = E + "[0;0H",
     .column = 9,
     .row = 9,
     .end_column = 1,
     .end_row = 1},
    {.name = "ESC[5H: row 5",
     .bytes = E + "[5H",
     .column = 9,
     .row = 9,
     .end_column = 1,
     .end_row = 5},
    {.name = "ESC[;5H: column 5",
     .bytes = E + "[;5H",
     .column = 9,
     .row = 9,
     .end_column = 5,
     .end_row = 1},
    {.name = "f moves like H", .bytes = E + "[7;12f", .end_column = 12, .end_row = 7},
    {.name = "ESC[300C: 310 cut to 8 bits",
     .bytes = E + "[300C",
     .column = 10,
     .row = 2,
     .end_column = 54},
    {.name = "ESC[100C: column 110 is ignored", .bytes = E + "[100C", .column = 10, .row = 2},
    {.name = "column 256 cuts to 0, ignored", .bytes = E + "[5;256H", .column = 10, .row = 2},
    {.name = "row 261 cuts to 5", .bytes = E + "[261;3H", .end_column = 3, .end_row = 5},
    {.name = "65546 keeps its low 16 bits: 10",
     .bytes = E + "[65546C",
     .column = 10,
     .row = 2,
     .end_column = 20},
    {.name = "99999 reads as -31073: clamped to 1",
     .bytes = E + "[99999C",
     .column = 10,
     .row = 2,
     .end_column = 1},
    {.name = "10 + 32767 overflows 16 bits: clamped to 1",
     .bytes = E + "[32767C",
     .column = 10,
     .row = 2,
     .end_column = 1},
    {.name = "65535 is -1: D moves right",
     .bytes = E + "[65535D",
     .column = 10,
     .row = 2,
     .end_column = 11},
    {.name = "only five digits count: 00000 means 1", .bytes = E + "[0000012C", .end_column = 2},
    {.name = "ESC[u before any ESC[s",
     .bytes = E + "[u",
     .column = 10,
     .row = 5,
     .end_column = 1,
     .end_row = 1},
    {.name = "ESC[s then ESC[u",
     .bytes = E + "[s" + E + "[20;30H" + E + "[u",
     .column = 10,
     .row = 5},
    // Erasing.
    {.name = "ESC[J clears and homes",
     .bytes = E + "[J",
     .column = 5,
     .row = 3,
     .attr = 0x1E,
     .dots = true,
     .shows = {{1, 1, kBlank80, 0x1E}, {1, 25, kBlank80, 0x1E}},
     .end_column = 1,
     .end_row = 1},
    {.name = "ESC[0J to the end of row 25",
     .bytes = E + "[0J",
     .column = 5,
     .row = 3,
     .attr = 0x1E,
     .dots = true,
     .shows = {{1, 2, std::string(80, '.')},
               {1, 3, "....", 7},
               {5, 3, std::string(76, ' '), 0x1E},
               {1, 4, kBlank80, 0x1E},
               {1, 25, kBlank80, 0x1E}}},
    {.name = "ESC[1J from the top to the cursor",
     .bytes = E + "[1J",
     .column = 5,
     .row = 3,
     .dots = true,
     .shows = {{1, 1, kBlank80}, {1, 2, kBlank80}, {1, 3, "     ."}, {1, 4, std::string(80, '.')}}},
    {.name = "ESC[3J does nothing",
     .bytes = E + "[3J",
     .column = 5,
     .row = 3,
     .dots = true,
     .shows = {{1, 1, std::string(80, '.')}}},
    {.name = "ESC[K to the end of the row",
     .bytes = E + "[K",
     .column = 5,
     .row = 3,
     .attr = 0x1E,
     .dots = true,
     .shows = {{1, 3, "....", 7}, {5, 3, std::string(76, ' '), 0x1E}, {1, 4, "."}}},
    {.name = "ESC[0K",
     .bytes = E + "[0K",
     .column = 79,
     .row = 25,
     .dots = true,
     .shows = {{77, 25, "..  "}, {1, 24, "."}}},
    {.name = "ESC[1K from column 1 to the cursor",
     .bytes = E + "[1K",
     .column = 5,
     .row = 3,
     .attr = 0x1E,
     .dots = true,
     .shows = {{1, 3, "     ", 0x1E}, {6, 3, ".", 7}}},
    {.name = "ESC[1K in the bottom-right cell does not scroll",
     .bytes = E + "[1K",
     .column = 80,
     .row = 25,
     .dots = true,
     .shows = {{1, 25, kBlank80}, {1, 24, "."}}},
    {.name = "ESC[2K the whole row",
     .bytes = E + "[2K",
     .column = 5,
     .row = 3,
     .dots = true,
     .shows = {{1, 3, kBlank80}, {1, 2, "."}, {1, 4, "."}}},
    {.name = "ESC[9K does nothing",
     .bytes = E + "[9K",
     .column = 5,
     .row = 3,
     .dots = true,
     .shows = {{1, 3, std::string(80, '.')}}},
    // What is shown as text: abandoned sequences and unknown final bytes.
    {.name = "ESC x draws the x", .bytes = E + "x", .shows = {{1, 1, "x "}}, .end_column = 2},
    {.name = "a sixth parameter: the 11th byte is not held",
     .bytes = E + "[1;2;3;4;5;6m",
     .shows = {{1, 1,
                "[1;2;3;4;5"
                "6m "}},
     .end_column = 13},
    {.name = "two semicolons",
     .bytes = E + "[1;;2m",
     .shows = {{1, 1, "[1;;2m "}},
     .end_column = 7},
    {.name = "a new ESC inside a sequence is an unknown final byte",
     .bytes = E + "[1" + E + "[0m",
     .attr = 0x1E,
     .shows = {{1, 1, "[1\x1b[0m", 0x1E}, {7, 1, " "}},
     .end_column = 7},
    {.name = "unknown final byte", .bytes = E + "[5z", .shows = {{1, 1, "[5z "}}, .end_column = 4},
    {.name = "a replay holds ten bytes: the final byte is lost",
     .bytes = E + "[123456789z",
     .shows = {{1, 1, "[123456789 "}},
     .end_column = 11},
    {.name = "ESC[?7h: ignored marker, locked mode",
     .bytes = E + "[?7h",
     .column = 4,
     .row = 4,
     .dots = true,
     .shows = {{1, 1, std::string(80, '.')}}},
    {.name = "ESC[=3l: locked",
     .bytes = E + "[=3l",
     .attr = 0x1E,
     .dots = true,
     .shows = {{1, 1, "."}}},
    {.name = "ESC[6n draws nothing",
     .bytes = E + "[6n",
     .column = 4,
     .row = 4,
     .shows = {{1, 4, "        "}}},
    {.name = "ESC[5n does nothing", .bytes = E + "[5n", .column = 4, .row = 4},
    {.name = "abandoned ESC 12 draws the glyph",
     .bytes = E + "\x0c",
     .shows = {{1, 1, "\x0c"}},
     .end_column = 2},
    {.name = "form feed and bell in text draw nothing",
     .bytes = "a\x0c\x07z",
     .shows = {{1, 1, "az "}},
     .end_column = 3},
    {.name = "control bytes keep the console's meaning",
     .bytes = "ab\bc\rd\ne",
     .shows = {{1, 1, "dc "}, {1, 2, " e"}},
     .end_column = 3,
     .end_row = 2},
};

TEST(AnsiTerminal, Cases) {
  for (const AnsiCase& c : kCases) {
    // Names the case in a failure message, since all cases share the same assertions.
    SCOPED_TRACE(c.name);
    OutputRig rig;
    Machine& pc = rig.t.pc;
    // The fill comes before the fed bytes, so that an erased cell differs from one left alone.
    if (c.dots) FillDots(pc);
    pc.MoveCursor(c.column, c.row);
    // Set before feeding because erased cells take the current attribute: the cases that start
    // with 0x1E expect blanks in 0x1E beside dots still in 7.
    pc.SetCurrentAttr(c.attr);
    rig.Feed(c.bytes);
    for (const Shows& s : c.shows) {
      const int n = static_cast<int>(s.chars.size());
      EXPECT_EQ(rig.Chars(s.column, s.row, n), s.chars) << "row " << s.row;
      // Cases that leave the attribute out check the characters alone.
      if (s.attr < 0) continue;
      for (int i = 0; i < n; ++i) {
        EXPECT_EQ(pc.AttrAt(s.column + i, s.row), s.attr) << "column " << s.column + i;
      }
    }
    // A negative end value falls back to the start value, which turns "not mentioned" into "must
    // not have moved".
    EXPECT_EQ(pc.CursorColumn(), c.end_column < 0 ? c.column : c.end_column);
    EXPECT_EQ(pc.CursorRow(), c.end_row < 0 ? c.row : c.end_row);
    EXPECT_EQ(pc.CurrentAttr(), c.end_attr < 0 ? c.attr : c.end_attr);
    // Every case leaves the parser in text: a sequence after it works, a byte after that is drawn.
    rig.Feed(E + "[1;1Hx");
    EXPECT_EQ(rig.Chars(1, 1, 1), "x");
    // Column 2 shows that the x was the only byte drawn after homing; a parser still inside a
    // sequence would have taken some of these bytes as parameters or shown them as text.
    EXPECT_EQ(pc.CursorColumn(), 2);
  }
}

// A sequence may arrive in any number of pieces: nothing moves before its final byte.
TEST(AnsiTerminal, ASequenceInPiecesActsAtItsFinalByte) {
  OutputRig rig;
  // Away from the home position and from the target, so that an early move in either direction
  // would show.
  rig.t.pc.MoveCursor(3, 4);
  for (char byte : E + "[?12;=5") {
    rig.ansi.AnsiPut(static_cast<uint8_t>(byte));
    EXPECT_EQ(rig.t.pc.CursorColumn(), 3) << byte;
    EXPECT_EQ(rig.t.pc.CursorRow(), 4) << byte;
    // Eight cells are enough for the ESC and the seven bytes after it, had they been drawn as text
    // from the cursor on.
    EXPECT_EQ(rig.Chars(3, 4, 8), std::string(8, ' ')) << byte;
  }
  // The "?" and "=" are skipped, leaving 12 and 5; H takes the row first, so the cursor goes to
  // column 5 of row 12.
  rig.ansi.AnsiPut('H');
  EXPECT_EQ(rig.t.pc.CursorColumn(), 5);
  EXPECT_EQ(rig.t.pc.CursorRow(), 12);
}

// Column first, then row; sent to the remote side only, and only in remote mode.
TEST(AnsiTerminal, CursorPositionReport) {
  // The first two positions have different columns and rows, so a report with the two swapped
  // would fail; the last checks the smallest values.
  const struct {
    int column, row;
    std::string report;
  } cases[] = {{7, 12, "\x1b[7;12R"}, {80, 25, "\x1b[80;25R"}, {1, 1, "\x1b[1;1R"}};
  // Asks for the position and returns what went out on the line. On the way it checks that the
  // local screen shows no trace of the query: the cursor has not moved and its cell is still
  // blank.
  const auto answers = [](OutputRig& rig, int column, int row) {
    rig.t.pc.MoveCursor(column, row);
    rig.Feed("\x1b[6n");
    EXPECT_EQ(rig.t.pc.CursorColumn(), column);
    EXPECT_EQ(rig.t.pc.CharAt(column, row), ' ');
    return rig.sent;
  };
  for (const auto& c : cases) {
    // A new rig for each report, so that `sent` holds the answer to this query alone.
    OutputRig remote;
    EXPECT_EQ(answers(remote, c.column, c.row), c.report);
    // The same query without a line: remote mode is off, so nothing may be sent.
    OutputRig local{WithoutLine{}};
    EXPECT_EQ(answers(local, c.column, c.row), "");
  }
}

// Leaves three kinds of state behind, a saved position, the bright and reverse flags and a
// half-read sequence, then checks that the reset drops only the last.
TEST(AnsiTerminal, ResetKeepsAttributeFlagsAndSavedPosition) {
  OutputRig rig;
  rig.t.pc.MoveCursor(7, 8);
  // Saves column 7, row 8, turns on bright and reverse, and stops in the middle of a third
  // sequence.
  rig.Feed("\x1b[s\x1b[1;7m\x1b[4");
  // Reverse swaps 7 on 0 into 0x70, and bright adds 0x08.
  EXPECT_EQ(rig.t.pc.CurrentAttr(), 0x78);
  rig.ansi.AnsiReset();
  rig.Feed("\x1b[H\x1b[u");  // the 4 was forgotten: ESC[H homes
  // The homing in between matters: without it the cursor would still be at the saved position, and
  // a restore that did nothing would pass.
  EXPECT_EQ(rig.t.pc.CursorColumn(), 7);
  EXPECT_EQ(rig.t.pc.CursorRow(), 8);
  // Green, still reversed (into the background) and still bright; without the flags 0x72.
  rig.Feed("\x1b[32m");
  // Green is PC colour 2; reversed it goes to the background as 0x20, the foreground stays 0 and
  // bright adds 0x08.
  EXPECT_EQ(rig.t.pc.CurrentAttr(), 0x28);
  rig.Feed("\x1b[0m\x1b[32m");  // 0 clears both
  // With the flags gone, green lands in the foreground again and no bright bit is added.
  EXPECT_EQ(rig.t.pc.CurrentAttr(), 0x02);
}

// Installed hooks run on the text path and the replay, never on the abandon path.
TEST(AnsiTerminal, HooksOnTextAndReplayOnly) {
  struct Case {
    std::string bytes;
    int form_feeds, bells;
    std::string shows;
  } cases[] = {
      {"\x0c\x07", 1, 1, "  "},
      {"\x1b[\x0c", 1, 0, "[ "},    // 12 as a final byte: replayed through the hook
      {"\x1b[2\x07", 0, 1, "[2 "},  // 7 as a final byte
      {"\x1b\x0c", 0, 0, "\x0c "},  // abandoned: the glyph
      {"\x1b\x07x", 0, 0, "x "},    // abandoned: the console's bell, which draws nothing
  };
  for (const Case& c : cases) {
    OutputRig rig;
    int form_feeds = 0, bells = 0;
    // The hooks hold references to the counters, so the counters have to live until the last byte
    // is fed.
    rig.ansi.InstallHooks({.form_feed = [&] { ++form_feeds; }, .bell = [&] { ++bells; }});
    rig.Feed(c.bytes);
    // Counted as well as looked at, because a hook that ran twice or not at all would leave the
    // same cells on the screen.
    EXPECT_EQ(form_feeds, c.form_feeds) << c.bytes;
    EXPECT_EQ(bells, c.bells) << c.bytes;
    // Each expected text ends in a blank, so a control byte drawn as a glyph after the visible
    // part would be caught.
    EXPECT_EQ(rig.Chars(1, 1, static_cast<int>(c.shows.size())), c.shows) << c.bytes;
  }
}

// The mode commands are locked: the screen stays in mode 3, and erasing still reaches column 80.
TEST(AnsiTerminal, ModeCommandLeavesTheScreenAlone) {
  OutputRig rig;
  FillDots(rig.t.pc);
  // Text at the top left over the dots: a mode change that cleared the screen would wipe both.
  rig.t.pc.ConsoleWrite("keep");
  rig.Feed("\x1b[1h\x1b[0l");
  EXPECT_EQ(rig.t.pc.CurrentMode(), 3);
  // The four letters and the two dots after them are as they were, so neither command cleared or
  // redrew the row.
  EXPECT_EQ(rig.Chars(1, 1, 6), "keep..");
  // Column 30 is in the middle of the row, so the erase has to reach both ways from the cursor.
  rig.t.pc.MoveCursor(30, 2);
  rig.Feed("\x1b[2K");
  // All 80 cells are compared, as a narrower screen width would leave dots at the right.
  EXPECT_EQ(rig.Chars(1, 2, 80), kBlank80);
  // The dot below shows that the erase stopped at the end of its own row.
  EXPECT_EQ(rig.Chars(1, 3, 1), ".");
}

}  // namespace
}  // namespace vz
