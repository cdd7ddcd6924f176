/*
 * Checks the adapter codes, the record built from them and the switch to 50 rows and back on
 * emulated machines. The flag given to TestPc decides whether the machine can show 50 rows. Since
 * setting a mode clears the screen, a letter placed in the top-left cell reveals whether a switch
 * really set one.
 */
#include "display/line_modes.h"

#include <gtest/gtest.h>

#include "testing/test_machine.h"

namespace vz {
namespace {

using testing::TestPc;

// Codes 0x02, 0x03, 0x06, 0x09 and 0xFF have no case of their own and reach the default, code 2.
TEST(DetectAdapter, DisplayCombinationCodes) {
  struct Case {
    uint8_t display_combination;
    uint8_t code;
  } cases[] = {
      {0x00, 0}, {0x01, 1}, {0x02, 2}, {0x04, 6}, {0x05, 5}, {0x06, 2}, {0x07, 7},
      {0x08, 8}, {0x0A, 4}, {0x0B, 3}, {0x0C, 4}, {0x03, 2}, {0x09, 2}, {0xFF, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AdapterCodeFor(c.display_combination), c.code)
        << "display combination " << int{c.display_combination};
  }
}

TEST(DisplayAdapter, FilledInFromTheBios) {
  TestPc vga(true);
  const DisplayAdapter a(vga.pc);
  EXPECT_EQ(a.adapter_code, 8);
  EXPECT_FALSE(a.colour_graphics);
  EXPECT_EQ(a.columns, 80);
  EXPECT_EQ(AdapterRows(a), 25);
  EXPECT_EQ(a.video_segment, 0xB800);

  // A machine that cannot show 50 rows reports itself as a colour graphics adapter.
  TestPc cga(false);
  const DisplayAdapter b(cga.pc);
  EXPECT_EQ(b.adapter_code, 2);
  EXPECT_TRUE(b.colour_graphics);

  TestPc mono;
  // Mode 7 must be set before the record is built, because the segment is chosen once, in the
  // constructor.
  mono.pc.SetTextMode(7);
  EXPECT_EQ(DisplayAdapter(mono.pc).video_segment, 0xB000);
}

TEST(LineModes, VgaSwitchesTo50AndBack) {
  TestPc t(true);
  DisplayAdapter adapter(t.pc);
  Enter50Lines(t.pc, adapter);
  EXPECT_EQ(t.pc.ConsoleRows(), 50);
  EXPECT_EQ(AdapterRows(adapter), 50);
  // The low byte is still base mode 3; the 256 marks the small font.
  EXPECT_EQ(t.pc.CurrentMode(), 3 + 256);

  // A second switch sets the mode again (the screen is cleared) on the same base mode.
  t.pc.TextScreen()[0] = 'X';
  Enter50Lines(t.pc, adapter);
  EXPECT_EQ(t.pc.CharAt(1, 1), ' ');
  EXPECT_EQ(t.pc.CurrentMode(), 3 + 256);
  EXPECT_EQ(AdapterRows(adapter), 50);

  Leave50Lines(t.pc, adapter);
  EXPECT_EQ(t.pc.ConsoleRows(), 25);
  EXPECT_EQ(AdapterRows(adapter), 25);
  EXPECT_EQ(t.pc.CurrentMode(), 3);

  // With 25 rows showing, leaving does not set the mode: the screen stays.
  t.pc.TextScreen()[0] = 'Y';
  Leave50Lines(t.pc, adapter);
  EXPECT_EQ(t.pc.CharAt(1, 1), 'Y');
}

TEST(LineModes, AdapterThatCannotKeeps25Rows) {
  TestPc t(false);
  DisplayAdapter adapter(t.pc);
  t.pc.TextScreen()[0] = 'X';
  t.pc.MoveCursor(5, 7);
  // Code 2 is below 5, so this returns before setting a mode. The record then still says 25 rows,
  // which makes the later leave return early too.
  Enter50Lines(t.pc, adapter);
  EXPECT_EQ(t.pc.ConsoleRows(), 25);
  EXPECT_EQ(AdapterRows(adapter), 25);
  EXPECT_EQ(t.pc.CurrentMode(), 3);
  Leave50Lines(t.pc, adapter);
  EXPECT_EQ(t.pc.CharAt(1, 1), 'X');
  EXPECT_EQ(t.pc.CursorColumn(), 5);
  EXPECT_EQ(t.pc.CursorRow(), 7);
}

// Adapters below EGA are left alone even where the output could show 50 rows.
TEST(LineModes, OnlyEgaAndVgaSwitch) {
  for (uint8_t code = 0; code <= 8; ++code) {
    TestPc t(true);
    DisplayAdapter adapter(t.pc);
    // Overwrites the detected code, so the machine could switch and the record alone decides. Code
    // 4 must stay at 25 rows, while code 5 is the first to reach 50.
    adapter.adapter_code = code;
    Enter50Lines(t.pc, adapter);
    EXPECT_EQ(AdapterRows(adapter), code >= 5 ? 50 : 25) << "adapter code " << int{code};
  }
}

}  // namespace
}  // namespace vz
