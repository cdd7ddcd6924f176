/*
 * Checks how pipe codes and raw escape sequences in a text end up as screen attributes, cursor
 * moves and bytes sent to the remote side. The colour table and the 256 attribute round trips come
 * first, because the later cases build their expected bytes from the same sequences. The table of
 * texts then runs twice per entry, with a recording line and with no line, against one set of
 * screen expectations. Scrolling at the bottom row has its own test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/tests/output_rig.h"

namespace vz {
namespace {

using testing::OutputRig;
using testing::WithoutLine;

const std::string E = "\x1b";

// An attribute holds the foreground in the low four bits, the background in the next three and
// blink in the top bit. For '(' 0xBE is blink, background 3 and foreground 14, hence 5, 46 and 33
// with 1.
TEST(PipeWriter, CodeTableSequences) {
  const struct {
    char letter;
    uint8_t attr;
    const char* sequence;
  } codes[] = {
      {'b', 1, "[0;34m"},
      {'g', 2, "[0;32m"},
      {'c', 3, "[0;36m"},
      {'r', 4, "[0;31m"},
      {'m', 5, "[0;35m"},
      {'y', 6, "[0;33m"},
      {'w', 7, "[0m"},
      {'D', 8, "[0;30;1m"},
      {'B', 9, "[0;34;1m"},
      {'G', 10, "[0;32;1m"},
      {'C', 11, "[0;36;1m"},
      {'R', 12, "[0;31;1m"},
      {'M', 13, "[0;35;1m"},
      {'Y', 14, "[0;33;1m"},
      {'W', 15, "[0;1m"},
      {'(', 0xBE, "[0;33;46;1;5m"},
      {')', 0x3E, "[0;33;46;1m"},
  };
  for (const auto& c : codes) {
    EXPECT_EQ(PipeCodeAttr(static_cast<uint8_t>(c.letter)), c.attr) << c.letter;
    EXPECT_EQ(ColourSequence(c.attr), E + c.sequence) << c.letter;
  }
  // Case matters: 'D' is a code but 'd' is not. The bar, space and carriage return must not be
  // codes either.
  for (char letter : std::string("adefhijklnopqstuvxzAEFHIJKLNOPQSTUVXZ0| \r")) {
    EXPECT_FALSE(PipeCodeAttr(static_cast<uint8_t>(letter))) << letter;
  }
}

// Whatever state the emulator was left in, each attribute's sequence gives that attribute.
TEST(PipeWriter, EverySequenceGivesItsAttributeBack) {
  // An int counter, since a uint8_t would wrap from 255 to 0 and the loop would never end.
  for (int a = 0; a < 256; ++a) {
    OutputRig rig;
    // Bold, blink, reverse and a red background are set first, so a sequence that failed to reset
    // one of them would give a wrong attribute.
    rig.Feed(E + "[1;5;7;41m");
    rig.Feed(ColourSequence(static_cast<uint8_t>(a)));
    EXPECT_EQ(rig.t.pc.CurrentAttr(), a);
  }
}

// The length of chars sets how many cells are read; attrs is checked from the same first cell and
// may be shorter.
struct Shows {
  int column, row;
  std::string chars;
  std::vector<uint8_t> attrs = {};  // one per cell, or none to skip
};

struct WriterCase {
  const char* name;
  // All go to the same rig, so a sequence begun in one text can finish in the next.
  std::vector<std::string> texts;  // written one after another
  bool line = false;               // WritePipeLine instead of WritePipe
  std::vector<Shows> shows = {};
  int end_column = 1, end_row = 1;
  std::string sent = {};  // what the remote side receives in remote mode
};

// Must stay above kCases, which copies it during start-up; objects in one source file are
// initialised in order.
const std::string k255(255, 'x');

// Long texts wrap at 80 columns: 255 characters fill three rows and 15 cells, leaving the cursor
// at column 16 of row 4. A trailing space with attribute 7 shows that the cell after the text was
// left alone.
const WriterCase kCases[] = {
    {"a code draws nothing itself",
     {"|WHi"},
     false,
     {{1, 1, "Hi ", {15, 15, 7}}},
     3,
     1,
     E + "[0;1mHi"},
    {"a bar before a non-code is lost", {"|x"}, false, {{1, 1, "x "}}, 2, 1, "x"},
    {"two bars and W: white", {"||WA"}, false, {{1, 1, "A ", {15, 7}}}, 2, 1, E + "[0;1mA"},
    {"a closing bar is dropped", {"ab|"}, false, {{1, 1, "ab "}}, 3, 1, "ab"},
    {"a bar before a line end", {"a|\rb"}, false, {{1, 1, "a "}, {1, 2, "b "}}, 2, 2, "a\r\nb"},
    {"lower case d is no code", {"|d"}, false, {{1, 1, "d"}}, 2, 1, "d"},
    {"grey, dark grey and the two cyan codes",
     {"|wa|Db|(c|)d"},
     false,
     {{1, 1, "abcd", {7, 8, 0xBE, 0x3E}}},
     5,
     1,
     E + "[0ma" + E + "[0;30;1mb" + E + "[0;33;46;1;5mc" + E + "[0;33;46;1md"},
    {"a line end inside a sequence leaves it going",
     {E + "[1\r;31mX"},
     false,
     {{1, 1, "  "}, {1, 2, "X", {0x0C}}},
     2,
     2,
     E + "[1\r\n;31mX"},
    {"a sequence split over two texts",
     {E + "[1;3", "1mX"},
     false,
     {{1, 1, "X", {0x0C}}},
     2,
     1,
     E + "[1;31mX"},
    {"a line feed is an ordinary character",
     {"a\nb"},
     false,
     {{1, 1, "a "}, {1, 2, " b"}},
     3,
     2,
     "a\nb"},
    {"an empty line is only a line end", {""}, true, {{1, 1, " "}}, 1, 2, "\r\n"},
    {"a full text gets no line end",
     {k255},
     true,
     {{1, 4, std::string(15, 'x') + " "}},
     16,
     4,
     k255},
    {"254 characters and the line end",
     {std::string(254, 'x')},
     true,
     {},
     1,
     5,
     std::string(254, 'x') + "\r\n"},
    {"texts are cut at 255", {std::string(300, 'y')}, false, {}, 16, 4, std::string(255, 'y')},
};

// The screen is the same in remote mode and without it; only remote mode sends.
TEST(PipeWriter, Cases) {
  // Returns a copy of the bytes sent, which stays empty for a rig without a line.
  const auto write = [](const WriterCase& c, OutputRig& rig) {
    for (const std::string& text : c.texts) {
      c.line ? rig.writer.WritePipeLine(text) : rig.writer.WritePipe(text);
    }
    for (const Shows& s : c.shows) {
      EXPECT_EQ(rig.Chars(s.column, s.row, static_cast<int>(s.chars.size())), s.chars);
      for (std::size_t i = 0; i < s.attrs.size(); ++i) {
        EXPECT_EQ(rig.t.pc.AttrAt(s.column + static_cast<int>(i), s.row), s.attrs[i]) << i;
      }
    }
    EXPECT_EQ(rig.t.pc.CursorColumn(), c.end_column);
    EXPECT_EQ(rig.t.pc.CursorRow(), c.end_row);
    return rig.sent;
  };
  for (const WriterCase& c : kCases) {
    SCOPED_TRACE(c.name);
    OutputRig remote;
    EXPECT_EQ(write(c, remote), c.sent);
    // With remote mode off nothing is sent and the line always counts as up.
    OutputRig local{WithoutLine{}};
    EXPECT_EQ(write(c, local), "");
  }
}

TEST(PipeWriter, LineEndOnTheLastRowScrolls) {
  OutputRig rig;
  // The text lands on row 25, and its line end then moves it up to row 24.
  rig.t.pc.MoveCursor(5, 25);
  rig.writer.WritePipeLine("|Rab");
  EXPECT_EQ(rig.Chars(5, 24, 2), "ab");
  EXPECT_EQ(rig.t.pc.CursorColumn(), 1);
  EXPECT_EQ(rig.t.pc.CursorRow(), 25);
  EXPECT_EQ(rig.t.pc.AttrAt(1, 25), 12);  // the new row in the colour in force
}

}  // namespace
}  // namespace vz
