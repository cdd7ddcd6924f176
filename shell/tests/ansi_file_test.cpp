// A screen written as an ANSI file and drawn back through the magazine's own ANSI driver.
#include "formats/ansi_file.h"

#include <gtest/gtest.h>

#include "formats/sauce.h"
#include "output/tests/output_rig.h"

namespace vz {
namespace {

bool DriverActsOn(uint8_t ch) {
  return ch == 7 || ch == 8 || ch == 10 || ch == 12 || ch == 13 || ch == 26 || ch == 27;
}

TEST(AnsiFile, EveryCharacterAndAttributeComesBackThroughTheDriver) {
  Frame frame;
  frame.rows = 25;
  auto put = [&](int column, int row, uint8_t ch, uint8_t attr) {
    frame.cells[Frame::Offset(column, row)] = ch;
    frame.cells[Frame::Offset(column, row) + 1] = attr;
  };
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= kColumns; ++column) put(column, row, ' ', 0x07);
  // Rows 1-16: every character, and every attribute (blink, bright, each background) on each.
  for (int k = 0; k < 16 * kColumns; ++k) {
    put(k % kColumns + 1, k / kColumns + 1, static_cast<uint8_t>(k), static_cast<uint8_t>(k * 7));
  }
  // Rows 17-19 as the clear leaves them; a short row; spaces that only look cleared; a row that
  // stops one cell short; the bottom row full, a block in the last cell.
  for (int column = 1; column <= 10; ++column)
    put(column, 20, static_cast<uint8_t>('a' + column), 0x1E);
  for (int column = 70; column <= kColumns; ++column) put(column, 21, ' ', 0x17);
  for (int column = 1; column < kColumns; ++column) put(column, 22, '=', 0x0C);
  for (int column = 1; column <= kColumns; ++column) put(column, 25, 205, 0x01);
  put(kColumns, 25, 219, 0x4E);

  const std::string file = FrameAsAnsi(frame);
  const auto sauce = ParseSauce(file);
  ASSERT_TRUE(sauce);
  EXPECT_EQ(sauce->tinfo2, 25);

  testing::OutputRig rig;
  rig.t.pc.SetCurrentAttr(0x5A);  // whatever the screen held before: the file clears it
  rig.t.pc.ClearScreen();
  rig.Feed(SauceArt(file));
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      uint8_t ch = frame.Char(column, row);
      if (DriverActsOn(ch) || (row == 25 && column == kColumns)) ch = ' ';
      ASSERT_EQ(rig.t.pc.CharAt(column, row), ch) << "column " << column << ", row " << row;
      ASSERT_EQ(rig.t.pc.AttrAt(column, row), frame.Attr(column, row))
          << "column " << column << ", row " << row;
    }
  }
}

TEST(AnsiFile, TallScreensSayTheirRowsAndFont) {
  Frame frame;
  frame.rows = 50;
  const auto sauce = ParseSauce(FrameAsAnsi(frame));
  ASSERT_TRUE(sauce);
  EXPECT_EQ(sauce->data_type, kSauceDataTypeCharacter);
  EXPECT_EQ(sauce->tinfo1, 80);
  EXPECT_EQ(sauce->tinfo2, 50);
  EXPECT_EQ(sauce->font, "IBM VGA50");
}

}  // namespace
}  // namespace vz
