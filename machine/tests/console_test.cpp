/*
 * Runs the emulated text console on a TestPc and checks the cells, attributes, cursor, modes and
 * clock that result. Its `pc` is the machine under test, and its `front` supplies the keys and
 * keeps the frames and bells it was given. The tests build a new TestPc for each case, so no
 * cursor or palette carries over. Time moves only in emulated nanoseconds, through Advance,
 * delays, output and key polls, and a frame reaches `front` when that clock crosses a retrace. The
 * screen slot tests call InitScreenSlots before the first save.
 */
#include <gtest/gtest.h>

#include <string>

#include "machine/beam.h"
#include "machine/program_end.h"
#include "machine/work_cost.h"
#include "testing/test_machine.h"

namespace vz {
namespace {

using testing::TestPc;

// Columns and rows count from 1 and both ends are included; a `to` below `from` gives an empty
// string. Only characters are read, so colours need AttrAt.
std::string RowText(const Machine& pc, int row, int from = 1, int to = 80) {
  std::string s;
  for (int c = from; c <= to; ++c) s += static_cast<char>(pc.CharAt(c, row));
  return s;
}

TEST(Console, FreshScreen) {
  TestPc t;
  EXPECT_EQ(t.pc.CurrentAttr(), 7);
  EXPECT_EQ(t.pc.CurrentMode(), 3);
  EXPECT_EQ(t.pc.ConsoleRows(), 25);
  EXPECT_EQ(t.pc.CharAt(80, 25), ' ');
  // Entries 20 and 63 are the ones text colours 6 and 15 show: a colour number is not always its
  // DAC entry.
  EXPECT_EQ(t.pc.GetDacEntry(3), (Rgb6{0, 42, 42}));
  EXPECT_EQ(t.pc.GetDacEntry(20), (Rgb6{42, 21, 0}));
  EXPECT_EQ(t.pc.GetDacEntry(63), (Rgb6{63, 63, 63}));
}

// Writes from a start position: where the cursor ends and what the row shows.
TEST(Console, WriteCases) {
  struct Case {
    const char* name;
    int column, row;
    std::string bytes;
    int end_column, end_row;
    int check_row;
    // Its length sets how many columns are compared. In "carriage return", "ab" lands in columns 5
    // and 6, the return goes to column 1 and X covers it, so six columns read "X   ab" and the
    // cursor ends in column 2.
    std::string check_text;  // from column 1
  } cases[] = {
      {"plain", 1, 1, "Hi", 3, 1, 1, "Hi"},
      {"carriage return", 5, 2, "ab\rX", 2, 2, 2, "X   ab"},
      {"line feed keeps column", 3, 1, "a\nb", 5, 2, 2, "   b"},
      {"backspace", 4, 1, "ab\b\bXY", 6, 1, 1, "   XY"},
      {"backspace at column 1", 1, 3, "\b\bZ", 2, 3, 3, "Z"},
      {"bell draws nothing", 1, 4, "a\x07z", 3, 4, 4, "az"},
      {"wrap after column 80", 79, 5, "abc", 2, 6, 6, "c"},
  };
  for (const Case& c : cases) {
    TestPc t;
    t.pc.MoveCursor(c.column, c.row);
    t.pc.ConsoleWrite(c.bytes);
    EXPECT_EQ(t.pc.CursorColumn(), c.end_column) << c.name;
    EXPECT_EQ(t.pc.CursorRow(), c.end_row) << c.name;
    EXPECT_EQ(RowText(t.pc, c.check_row, 1, static_cast<int>(c.check_text.size())), c.check_text)
        << c.name;
  }
}

// Writing the last cell scrolls at once, without waiting for another character: "top" leaves the
// screen, "second" moves to row 1 and Z to row 24. The new bottom row takes 0x1E, and the cursor
// wraps to its first column.
TEST(Console, BottomRightCellScrollsInCurrentAttr) {
  TestPc t;
  t.pc.MoveCursor(1, 1);
  t.pc.ConsoleWrite("top");
  t.pc.MoveCursor(1, 2);
  t.pc.ConsoleWrite("second");
  t.pc.SetCurrentAttr(0x1E);
  t.pc.MoveCursor(80, 25);
  t.pc.ConsoleWrite("Z");
  EXPECT_EQ(RowText(t.pc, 1, 1, 6), "second");
  EXPECT_EQ(t.pc.CharAt(80, 24), 'Z');
  EXPECT_EQ(t.pc.AttrAt(1, 25), 0x1E);
  EXPECT_EQ(t.pc.CursorColumn(), 1);
  EXPECT_EQ(t.pc.CursorRow(), 25);
}

// A bad move is dropped whole, not clamped: 81,1 leaves the cursor at 10,5 and changes neither the
// column nor the row.
TEST(Console, MovesOffTheScreenAreIgnored) {
  const int moves[][2] = {{0, 1}, {81, 1}, {1, 0}, {1, 26}, {-5, 3}, {255, 255}};
  for (auto& m : moves) {
    TestPc t;
    t.pc.MoveCursor(10, 5);
    t.pc.MoveCursor(m[0], m[1]);
    EXPECT_EQ(t.pc.CursorColumn(), 10);
    EXPECT_EQ(t.pc.CursorRow(), 5);
  }
  // The corner itself is a valid place; only writing there scrolls.
  TestPc t;
  t.pc.MoveCursor(80, 25);
  EXPECT_EQ(t.pc.CursorColumn(), 80);
}

TEST(Console, ClearsUseCurrentAttr) {
  TestPc t;
  t.pc.ConsoleWrite("hello world");
  t.pc.SetCurrentAttr(0x4F);
  t.pc.MoveCursor(6, 1);
  // Column 6 already holds the space between the words, so it is the attribute checks on columns 5
  // and 6 that show the clear starting at the cursor's own cell.
  t.pc.ClearToEol();
  EXPECT_EQ(RowText(t.pc, 1, 1, 6), "hello ");
  EXPECT_EQ(t.pc.AttrAt(6, 1), 0x4F);
  EXPECT_EQ(t.pc.AttrAt(5, 1), 7);
  EXPECT_EQ(t.pc.CursorColumn(), 6);
  t.pc.ClearScreen();
  EXPECT_EQ(t.pc.CharAt(1, 1), ' ');
  EXPECT_EQ(t.pc.AttrAt(80, 25), 0x4F);
  EXPECT_EQ(t.pc.CursorColumn(), 1);
  EXPECT_EQ(t.pc.CursorRow(), 1);
}

TEST(Console, ForegroundAndBackground) {
  // Setting the foreground rewrites the blink bit too: 0x87 with 14 loses it and gives 0x0E, while
  // 16 + 128 + 4 sets it and gives 0x94. Setting the background keeps blink and takes three bits
  // of `k`, so 9 counts as 1 and 0x07 becomes 0x17.
  struct Case {
    uint8_t start;
    bool foreground;
    uint8_t k;
    uint8_t result;
  } cases[] = {
      {0x87, true, 14, 0x0E}, {0x17, true, 15, 0x1F}, {0x17, true, 16 + 128 + 4, 0x94},
      {0x87, false, 0, 0x87}, {0x07, false, 9, 0x17}, {0x8F, false, 7, 0xFF},
  };
  for (const Case& c : cases) {
    TestPc t;
    t.pc.SetCurrentAttr(c.start);
    if (c.foreground) {
      t.pc.SetForeground(c.k);
    } else {
      t.pc.SetBackground(c.k);
    }
    EXPECT_EQ(t.pc.CurrentAttr(), c.result) << int(c.start) << " " << int(c.k);
  }
}

TEST(Console, ExtendedKeyKeepsItsScanCode) {
  TestPc t;
  t.front.pending = {ExtendedKey(72), CharKey('a')};
  ASSERT_TRUE(t.pc.KeyWaiting());
  EXPECT_EQ(t.pc.GetKey(), 0);
  // Taken after the first half of the key was read, so the poll and the second read together must
  // cost no time.
  const int64_t before = t.pc.NowNs();
  EXPECT_TRUE(t.pc.KeyWaiting());
  EXPECT_EQ(t.pc.GetKey(), 72);
  EXPECT_EQ(t.pc.NowNs(), before);  // the kept scan code comes back at once
  EXPECT_EQ(t.pc.GetKey(), 'a');
  EXPECT_FALSE(t.pc.KeyWaiting());
}

// Console output takes time: each character and each control byte, so a long write spans
// frames and a frame taken in the middle shows it part-written.
TEST(Console, WritingTakesTimeAndFramesShowItPartWritten) {
  TestPc t;
  // Half the text's time before the first retrace.
  const int64_t start = kRetraceFirstLine * kLineNs - 1000 * kConsoleCharNs;
  // The write lasts 8 ms and a frame about 14.3 ms, so just one retrace can fall inside it.
  t.pc.Advance(start);
  t.pc.ConsoleWrite(std::string(2000, 'x'));
  t.pc.ConsoleWriteByte(13);
  EXPECT_EQ(t.pc.NowNs() - start, 2001 * kConsoleCharNs);
  EXPECT_EQ(t.pc.BusyNs(), 2001 * kConsoleCharNs);
  ASSERT_EQ(t.front.frames, 1) << "the retrace came during the write";
  int written = 0;
  // Characters sit at the even offsets, each followed by its attribute.
  for (int i = 0; i < kColumns * 25; ++i) written += t.front.last_frame.cells[i * 2] == 'x';
  EXPECT_EQ(written, 1000) << "the frame shows the text half-written";
}

// Byte 7 written to the console beeps: the front end hears it and the machine counts it; the
// cursor stays where it was.
TEST(Console, TheBellBeepsAndIsCounted) {
  TestPc t;
  t.pc.ConsoleWrite("a\x07");
  t.pc.ConsoleWriteByte(7);
  t.pc.ConsoleWrite("b");
  EXPECT_EQ(RowText(t.pc, 1, 1, 3), "ab ");
  EXPECT_EQ(t.front.bells, 2);
  EXPECT_EQ(t.pc.Bells(), 2u);
}

TEST(Console, SpinningOnKeyWaitingPassesTime) {
  TestPc t;
  for (int i = 0; i < 2000; ++i) t.pc.KeyWaiting();
  // That is at least 450,000 ns a poll; 0.9 s at 70.087 frames a second makes about 63 frames,
  // hence the bound of 60 below.
  EXPECT_GE(t.pc.NowNs(), 900'000'000);  // about a second for 2000 empty polls
  EXPECT_GT(t.front.frames, 60);
}

TEST(Console, CtrlBreakOnKeyReadWritesCaretC) {
  TestPc t;
  t.pc.MoveCursor(1, 3);
  t.pc.PushCtrlBreak();
  // A pending break counts as a waiting key, so a program that polls before it reads still reaches
  // the GetKey that ends it.
  EXPECT_TRUE(t.pc.KeyWaiting());
  try {
    t.pc.GetKey();
    // FAIL returns from the test, so the screen checks below run only after ProgramEnd was caught.
    FAIL() << "GetKey returned";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exit_code, 255);
  }
  EXPECT_EQ(RowText(t.pc, 3, 1, 2), "^C");
  EXPECT_EQ(t.pc.CursorRow(), 4);
  EXPECT_EQ(t.pc.CursorColumn(), 1);
}

TEST(Console, CtrlBreakOnWrite) {
  for (bool one_byte : {false, true}) {
    SCOPED_TRACE(one_byte ? "ConsoleWriteByte" : "ConsoleWrite");
    TestPc t;
    t.pc.PushCtrlBreak();
    try {
      if (one_byte) {
        t.pc.ConsoleWriteByte('x');
      } else {
        t.pc.ConsoleWrite("x");
      }
      FAIL() << "the write did not notice the break";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.exit_code, 255);
    }
    // The blank third column shows that the break was noticed before the x was drawn.
    EXPECT_EQ(RowText(t.pc, 1, 1, 3), "^C ");
  }
}

TEST(Console, TextModes) {
  TestPc t;
  t.pc.SetCurrentAttr(0x1F);
  t.pc.ConsoleWrite("x");
  t.pc.HideCursor();
  // The mode change also clears the screen, puts the attribute back to 7 and shows the hidden
  // cursor.
  t.pc.SetTextMode(3 + 256);
  EXPECT_EQ(t.pc.ConsoleRows(), 50);
  EXPECT_EQ(t.pc.CurrentMode(), 3 + 256);
  EXPECT_EQ(t.pc.CharAt(1, 1), ' ');
  EXPECT_EQ(t.pc.CurrentAttr(), 7);
  EXPECT_TRUE(t.pc.GetCursorShape().Visible());
  t.pc.MoveCursor(1, 50);
  EXPECT_EQ(t.pc.CursorRow(), 50);
  t.pc.SetTextMode(3);
  EXPECT_EQ(t.pc.ConsoleRows(), 25);
  EXPECT_EQ(t.pc.CurrentMode(), 3);

  // A machine built with false stays in mode 3 with 25 rows when asked for 50.
  TestPc small(false);
  small.pc.SetTextMode(3 + 256);
  EXPECT_EQ(small.pc.ConsoleRows(), 25);
  EXPECT_EQ(small.pc.CurrentMode(), 3);
}

TEST(ScreenSlots, SavedAndRestoredWithTheCursorVisibleAgain) {
  TestPc t;
  t.pc.InitScreenSlots();
  t.pc.MoveCursor(1, 1);
  t.pc.ConsoleWrite("slot ten");
  t.pc.MoveCursor(12, 14);
  t.pc.HideCursor();
  EXPECT_FALSE(t.pc.GetCursorShape().Visible());
  t.pc.SaveScreenSlot(10);
  // Clearing homes the cursor, so 12,14 below can only come from the slot.
  t.pc.ClearScreen();
  t.pc.RestoreScreenSlot(10);
  EXPECT_EQ(RowText(t.pc, 1, 1, 8), "slot ten");
  EXPECT_EQ(t.pc.CursorColumn(), 12);
  EXPECT_EQ(t.pc.CursorRow(), 14);
  EXPECT_TRUE(t.pc.GetCursorShape().Visible());
  EXPECT_EQ(t.pc.GetCursorShape().start, 6);
  EXPECT_EQ(t.pc.GetCursorShape().end, 7);
}

TEST(ScreenSlots, FailuresChangeNothing) {
  const int bad[] = {0, 11, 3 /* never saved */, -1};
  for (int n : bad) {
    TestPc t;
    t.pc.InitScreenSlots();
    t.pc.ConsoleWrite("keep");
    // For 3 the save goes to slot 4, which leaves slot 3 empty; the other numbers lie outside 1 to
    // 10 and fail on both calls.
    t.pc.SaveScreenSlot(n == 3 ? 4 : n);
    t.pc.MoveCursor(7, 7);
    t.pc.RestoreScreenSlot(n);
    EXPECT_EQ(RowText(t.pc, 1, 1, 4), "keep") << n;
    EXPECT_EQ(t.pc.CursorColumn(), 7) << n;
  }
  TestPc t;
  t.pc.InitScreenSlots();
  // Had this save been kept, the restore would bring back the blank screen and wipe "new".
  t.pc.SaveScreenSlot(11);
  t.pc.ConsoleWrite("new");
  t.pc.RestoreScreenSlot(11);
  EXPECT_EQ(RowText(t.pc, 1, 1, 3), "new");
}

TEST(ScreenSlots, ShapeOfZeroLinesComesBackHidden) {
  TestPc t;
  t.pc.InitScreenSlots();
  // Unlike a cursor hidden by HideCursor, which returns as 6-7, a saved 0-0 stays hidden.
  t.pc.SetCursorShape(0, 0);
  t.pc.SaveScreenSlot(1);
  t.pc.SetCursorShape(6, 7);
  t.pc.RestoreScreenSlot(1);
  EXPECT_FALSE(t.pc.GetCursorShape().Visible());
}

TEST(Frames, PublishedAtEveryRetraceWithTheDacLog) {
  TestPc t;
  t.pc.Advance(kFrameNs);  // to the start of frame 1
  ASSERT_EQ(t.front.frames, 1);
  // Line 10's horizontal blanking, then a write in the shown part of line 20.
  t.pc.Advance(10 * kLineNs + kDisplayEndNs + 5);
  t.pc.SetDacEntry(3, 3, 10, 10);
  t.pc.Advance(10 * kLineNs - kDisplayEndNs);
  t.pc.SetDacEntry(3, 1, 5, 5);
  t.pc.Advance(kFrameNs);
  ASSERT_EQ(t.front.frames, 2);
  const Frame& f = t.front.last_frame;
  ASSERT_EQ(f.dac_writes.size(), 2u);
  EXPECT_EQ(f.dac_writes[0].first_line, 11);
  EXPECT_EQ(f.dac_writes[1].first_line, 20);
  // The frame keeps the palette it began with; the new colours are only in the log, which DacAtEnd
  // applies.
  EXPECT_EQ(f.dac_at_start[3], (Rgb6{0, 42, 42}));
  EXPECT_EQ(f.DacAtEnd()[3], (Rgb6{1, 5, 5}));
}

TEST(Frames, AMinuteOfMillisecondDelaysPublishesEveryFrameOfIt) {
  TestPc t;
  // About 14 delays fit in one frame, so a retrace must be neither lost nor counted twice between
  // them; the minute makes about 4205 frames.
  for (int i = 0; i < 60'000; ++i) t.pc.DelayMs(1);
  EXPECT_NEAR(t.front.frames, 60 * 70.087, 2);
}

}  // namespace
}  // namespace vz
