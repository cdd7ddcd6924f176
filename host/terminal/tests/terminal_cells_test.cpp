#include "host/terminal/terminal_cells.h"

#include <gtest/gtest.h>

#include <vector>

namespace vz {
namespace {

Frame BlankFrame(uint8_t attr = 0x07) {
  Frame f;
  // Cells lie in pairs, the character first and its attribute after it, hence the step of two.
  for (std::size_t i = 0; i < f.cells.size(); i += 2) {
    f.cells[i] = ' ';
    f.cells[i + 1] = attr;
  }
  // The expected colours, such as 0xAAAAAA for attribute 7, hold only with the standard DAC
  // loaded.
  f.dac_at_start = DefaultVgaDac();
  return f;
}

// Columns and rows count from 1, as in TermScreen::At.
void Put(Frame& f, int column, int row, uint8_t ch, uint8_t attr) {
  f.cells[Frame::Offset(column, row)] = ch;
  f.cells[Frame::Offset(column, row) + 1] = attr;
}

TEST(ResolveFrameTest, TextColoursGoThroughTheirDacEntries) {
  Frame f = BlankFrame();
  Put(f, 1, 1, 'A', 0x06);  // brown: entry 20
  Put(f, 2, 1, 'B', 0x1F);  // white on blue: entries 63 and 1
  // DAC levels run from 0 to 63, and 63 widens to 0xFF. Changing entry 20 recolours attribute 6
  // only because the lookup goes through the DAC; a fixed table of 16 colours would still give
  // brown.
  f.dac_at_start[20] = Rgb6{63, 0, 0};
  TermScreen s;
  ResolveFrame(f, ColourDepth::kTrueColour, s);
  EXPECT_EQ(s.At(1, 1), (TermCell{U'A', 0xFF0000, 0x000000}));
  EXPECT_EQ(s.At(2, 1), (TermCell{U'B', 0xFFFFFF, 0x0000AA}));
}

TEST(ResolveFrameTest, GlyphsAreCp437AsUnicode) {
  Frame f = BlankFrame();
  Put(f, 1, 1, 0x00, 7);
  Put(f, 2, 1, 0x01, 7);
  Put(f, 3, 1, 0x7F, 7);
  Put(f, 4, 1, 0xC9, 7);
  TermScreen s;
  ResolveFrame(f, ColourDepth::kTrueColour, s);
  EXPECT_EQ(s.At(1, 1).glyph, U' ');
  EXPECT_EQ(s.At(2, 1).glyph, U'\u263A');
  EXPECT_EQ(s.At(3, 1).glyph, U'\u2302');
  EXPECT_EQ(s.At(4, 1).glyph, U'\u2554');
}

TEST(ResolveFrameTest, BlinkingCellsHideInTheOffPhase) {
  Frame f = BlankFrame();
  // 0x8E is blink (bit 7), black background (0) and yellow text (14). Bit 7 must not reach the
  // background colour, which stays 0 in both phases.
  Put(f, 5, 5, 'Z', 0x8E);
  TermScreen s;
  f.blink_on = true;
  ResolveFrame(f, ColourDepth::kTrueColour, s);
  EXPECT_EQ(s.At(5, 5), (TermCell{U'Z', 0xFFFF55, 0}));
  f.blink_on = false;
  ResolveFrame(f, ColourDepth::kTrueColour, s);
  EXPECT_EQ(s.At(5, 5).glyph, U' ');
  EXPECT_EQ(s.At(5, 5).bg, 0u);
}

// Bars write one colour again and again down the frame; a fade writes each colour once.
TEST(ResolveFrameTest, BarsRunWhereAColourIsWrittenAgainInTheFrame) {
  struct Case {
    std::vector<DacWrite> writes;
    bool bars;
  };
  const Case cases[] = {
      {{}, false},
      {{DacWrite{0, 1, Rgb6{1, 1, 1}}, DacWrite{0, 2, Rgb6{2, 2, 2}}}, false},
      {{DacWrite{10, 3, Rgb6{0, 5, 5}}, DacWrite{11, 3, Rgb6{0, 6, 6}}}, true},
  };
  for (const Case& c : cases) {
    Frame f = BlankFrame();
    f.dac_writes = c.writes;
    EXPECT_EQ(RasterBarsRun(f), c.bars) << c.writes.size();
  }
}

TEST(ResolveFrameTest, RasterBarsSampleEachRowAndSplitBlankCells) {
  Frame f = BlankFrame();
  Put(f, 2, 2, 'T', 0x07);
  Put(f, 3, 2, 0xDB, 0x01);  // a full block in blue
  // Row 2 is scanlines 16-31; entry 0 turns red from line 28, in its bottom half.
  f.dac_writes.push_back(DacWrite{28, 0, Rgb6{63, 0, 0}});
  TermScreen s;
  ResolveFrame(f, ColourDepth::kTrueColour, s);
  EXPECT_EQ(s.At(1, 1), (TermCell{U' ', 0xAAAAAA, 0}));  // above the change
  // A blank cell shows only background, so it can carry two colours: an upper half block with the
  // top half's colour as foreground and the bottom half's as background.
  EXPECT_EQ(s.At(1, 2), (TermCell{U'\u2580', 0x000000, 0xFF0000}));
  EXPECT_EQ(s.At(2, 2), (TermCell{U'T', 0xAAAAAA, 0x000000})) << "middle sample, line 24";
  EXPECT_EQ(s.At(3, 2), (TermCell{U'\u2588', 0x0000AA, 0x000000})) << "its colour did not change";
  EXPECT_EQ(s.At(1, 3), (TermCell{U' ', 0xAAAAAA, 0xFF0000}));  // below: the new colour
}

TEST(ResolveFrameTest, HalfBlocksTakeTheColourOfEachHalf) {
  Frame f = BlankFrame();
  Put(f, 1, 1, 0xDF, 0x01);  // upper half blue on black
  Put(f, 2, 1, 0xDC, 0x01);  // lower half blue on black
  f.dac_writes.push_back(DacWrite{8, 0, Rgb6{0, 63, 0}});
  f.dac_writes.push_back(DacWrite{8, 1, Rgb6{63, 0, 0}});
  TermScreen s;
  ResolveFrame(f, ColourDepth::kTrueColour, s);
  EXPECT_EQ(s.At(1, 1), (TermCell{U'\u2580', 0x0000AA, 0x00FF00}));
  EXPECT_EQ(s.At(2, 1), (TermCell{U'\u2584', 0xFF0000, 0x000000}));
}

TEST(ResolveFrameTest, CursorShapeAndVisibility) {
  Frame f = BlankFrame();
  f.cursor_visible = true;
  // The start scanline picks the style: 0 gives 1 and 6 gives 3. The same TermScreen is used three
  // times, so each call must set the cursor fields afresh, visibility included.
  f.cursor_start = 0;
  TermScreen s;
  ResolveFrame(f, ColourDepth::kTrueColour, s);
  EXPECT_TRUE(s.cursor_visible);
  EXPECT_EQ(s.cursor_style, 1);
  f.cursor_start = 6;
  ResolveFrame(f, ColourDepth::kTrueColour, s);
  EXPECT_EQ(s.cursor_style, 3);
  f.cursor_row = 26;  // below a 25-row screen, as after writing the last row
  ResolveFrame(f, ColourDepth::kTrueColour, s);
  EXPECT_FALSE(s.cursor_visible);
}

TEST(Nearest256Test, PicksCubeOrGrey) {
  // Black and white land in the cube (16 to 231), not among the first 16 entries, which terminals
  // let their users recolour.
  EXPECT_EQ(Nearest256(0x000000), 16);
  EXPECT_EQ(Nearest256(0xFFFFFF), 231);
  EXPECT_EQ(Nearest256(0xFF0000), 196);
  EXPECT_EQ(Nearest256(0x0000AA), 19);   // 170 is nearest the cube's 175
  EXPECT_EQ(Nearest256(0x808080), 244);  // grey 128 is on the ramp
  // The cube's levels are 0, 95, 135, 175, 215 and 255. 170 is nearest level 3 and 85 nearest
  // level 1, so 16 + 36 * 3 + 6 * 1 + 0 = 130.
  EXPECT_EQ(Nearest256(0xAA5500), 130);
}

TEST(ResolveFrameTest, Colours256AreIndexes) {
  Frame f = BlankFrame(0x1F);
  TermScreen s;
  ResolveFrame(f, ColourDepth::k256, s);
  EXPECT_EQ(s.At(1, 1).fg, 231u);
  EXPECT_EQ(s.At(1, 1).bg, 19u);
}

// The ANSI-BBS depths: the 16 colours, a palette effect in the nearest of them.

// Scales every DAC entry to `level` of 64, as a fade does.
Dac ScaledDac(int level) {
  Dac dac = DefaultVgaDac();
  for (Rgb6& e : dac) {
    // Multiplied before divided, so the integer division loses only the fraction: 63 at level 40
    // is 2520 / 64 = 39, and level 64 changes nothing.
    e = Rgb6{static_cast<uint8_t>(e.r * level / 64), static_cast<uint8_t>(e.g * level / 64),
             static_cast<uint8_t>(e.b * level / 64)};
  }
  return dac;
}

TEST(ResolveFrameBbsTest, TheStandardPaletteGivesEveryAttributeItsOwnColours) {
  // Stops at 127 because bit 7 is blinking, not a colour. Below it each of the 16 foregrounds and
  // 8 backgrounds must come back as itself.
  for (int attr = 0; attr < 128; ++attr) {
    Frame f = BlankFrame(static_cast<uint8_t>(attr));
    Put(f, 1, 1, 'x', static_cast<uint8_t>(attr));
    TermScreen s;
    ResolveFrame(f, ColourDepth::kAnsiBbs, s);
    EXPECT_EQ(BbsAttribute(s.At(1, 1)), attr);
    ResolveFrame(f, ColourDepth::kAnsiBbsIce, s);
    EXPECT_EQ(BbsAttribute(s.At(1, 1)), attr);
  }
}

TEST(ResolveFrameBbsTest, AFadeStepsThroughTheDarkColours) {
  Frame f = BlankFrame(0x7F);  // bright white on light grey
  Put(f, 1, 1, 'x', 0x7F);
  struct Step {
    int level;
    uint8_t blink_attr;  // backgrounds of the first eight colours
    uint8_t ice_attr;    // backgrounds of all sixteen
  };
  // At level 40 the background's 42 falls to 26, about 105 of 255. Among sixteen colours dark grey
  // (85) is nearest, among eight light grey (170), hence 0x87 against 0x77.
  const Step steps[] = {
      {64, 0x7F, 0x7F}, {40, 0x77, 0x87}, {24, 0x08, 0x88}, {16, 0x08, 0x08}, {4, 0x00, 0x00},
  };
  for (const Step& step : steps) {
    f.dac_at_start = ScaledDac(step.level);
    TermScreen s;
    ResolveFrame(f, ColourDepth::kAnsiBbs, s);
    EXPECT_EQ(BbsAttribute(s.At(1, 1)), step.blink_attr) << "level " << step.level;
    ResolveFrame(f, ColourDepth::kAnsiBbsIce, s);
    EXPECT_EQ(BbsAttribute(s.At(1, 1)), step.ice_attr) << "level " << step.level;
  }
}

TEST(ResolveFrameBbsTest, BlinkingIsTheCallersOrDrawnInPhasesWithIceColours) {
  Frame f = BlankFrame();
  Put(f, 5, 5, 'Z', 0x9E);  // blinking yellow on blue
  f.blink_on = false;
  TermScreen s;
  ResolveFrame(f, ColourDepth::kAnsiBbs, s);
  EXPECT_EQ(s.At(5, 5), (TermCell{U'Z', 14 | kTermBlink, 1})) << "kept for the caller to blink";
  EXPECT_EQ(BbsAttribute(s.At(5, 5)), 0x9E);
  // In the off phase the cell becomes a space with both colours 1, so the blue background stays
  // and only the letter goes.
  ResolveFrame(f, ColourDepth::kAnsiBbsIce, s);
  EXPECT_EQ(s.At(5, 5), (TermCell{U' ', 1, 1})) << "bit 7 brightens backgrounds there";
}

TEST(ResolveFrameBbsTest, RasterBarsGlowRowByRowInTheNearestColours) {
  Frame f = BlankFrame();
  for (int column = 1; column <= kColumns; ++column) Put(f, column, 3, 'T', 0x07);
  // Entry 0 turns bright red from line 40, the middle of row 3, and dark blue from row 4 on.
  f.dac_writes.push_back(DacWrite{40, 0, Rgb6{63, 21, 21}});
  // Row 4 begins at scanline 48, so this write leaves row 3 alone. A write holds from its own line
  // on, which is why the one at 40 already counts in row 3's middle sample.
  f.dac_writes.push_back(DacWrite{48, 0, Rgb6{0, 0, 40}});
  TermScreen s;
  ResolveFrame(f, ColourDepth::kAnsiBbsIce, s);
  EXPECT_EQ(s.At(1, 2).bg, 0u);
  EXPECT_EQ(s.At(1, 3), (TermCell{U'T', 7, 12}));  // the row's middle sample
  EXPECT_EQ(s.At(1, 4).bg, 1u);
  ResolveFrame(f, ColourDepth::kAnsiBbs, s);
  // Bright red is FF5555: brown (AA5500) is off by 85 in two channels, red (AA0000) in all three.
  EXPECT_EQ(s.At(1, 3), (TermCell{U'T', 7, 6})) << "of eight backgrounds brown is nearest";
}

TEST(NearestTextColourTest, PicksAmongTheFirstColoursAsked) {
  EXPECT_EQ(NearestTextColour(0xFFFFFF, 16), 15);
  EXPECT_EQ(NearestTextColour(0xFFFFFF, 8), 7);
  EXPECT_EQ(NearestTextColour(0xAA5500, 16), 6);
  // 0x50 is 80, close to dark grey's 85, while 0x10 is 16 and nearer black.
  EXPECT_EQ(NearestTextColour(0x505050, 16), 8);
  EXPECT_EQ(NearestTextColour(0x101010, 16), 0);
}

}  // namespace
}  // namespace vz
