/*
 * Draws small hand-made frames and checks the pixels against fixed colours and the glyph tables. A
 * test starts from BlankFrame, changes cells with Put or sets frame fields directly, rasterises,
 * and reads the result through PixelAt or LineIs. Cells count from 1 and pixels from 0, so the
 * cell at column c and row r starts at x = (c - 1) * 9 and y = (r - 1) * the cell height. The
 * whole-frame rasteriser then serves as the reference for IncrementalRaster, and libpng reads back
 * what WritePng wrote.
 */
#include "machine/raster.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <tuple>

#include "formats/png.h"
#include "machine/vga_font.h"

namespace vz {
namespace {

using Colour = std::tuple<int, int, int>;

// The DAC holds six bits a channel and the image eight: 42 becomes 170, 21 becomes 85 and 63
// becomes 255. Brown, {42, 21, 0} in the DAC, is therefore {170, 85, 0} here.
constexpr Colour kBlack{0, 0, 0};
constexpr Colour kCyan{0, 170, 170};
constexpr Colour kLightGrey{170, 170, 170};
constexpr Colour kWhite{255, 255, 255};
constexpr Colour kBrown{170, 85, 0};
constexpr Colour kBlue{0, 0, 170};

Colour PixelAt(const RgbImage& image, int x, int y) {
  // Rows follow each other without padding: x 1, y 2 in a 720-wide image is byte (2 * 720 + 1) * 3
  // = 4323. The position must lie inside the image.
  const uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 3];
  return {p[0], p[1], p[2]};
}

// A 25-line frame of blank cells in the given attribute, on the BIOS palette, cursor hidden.
Frame BlankFrame(uint8_t attr = 0x07) {
  Frame frame;
  // Fills the whole cell buffer, not just 25 rows, since a test may set `rows` to 50 afterwards
  // and expect blank cells there. Fields not set here keep Frame's defaults; the cursor test
  // counts on blink_on starting true.
  for (int i = 0; i < kTextScreenBytes; i += 2) {
    frame.cells[i] = ' ';
    frame.cells[i + 1] = attr;
  }
  frame.dac_at_start = DefaultVgaDac();
  frame.cursor_visible = false;
  return frame;
}

void Put(Frame& frame, int column, int row, uint8_t ch, uint8_t attr) {
  // Offset gives the character's byte and the attribute follows it. In the attribute the low four
  // bits are the foreground, bits 4-6 the background and bit 7 blink.
  frame.cells[Frame::Offset(column, row)] = ch;
  frame.cells[Frame::Offset(column, row) + 1] = attr;
}

// Whether the nine dots of a cell's scan line are all in one colour.
bool LineIs(const RgbImage& image, int column, int y, Colour colour) {
  // Column 40 covers x 351 to 359, the ninth dot included.
  for (int x = (column - 1) * 9; x < column * 9; ++x) {
    if (PixelAt(image, x, y) != colour) return false;
  }
  return true;
}

TEST(RasterTest, PaletteWritesTakeEffectOnTheirScanLines) {
  Frame frame = BlankFrame(0x30);  // background colour 3 everywhere
  Put(frame, 40, 20, ' ', 0x60);   // colour 6 shows DAC entry 20, not entry 6
  // Each write gives the first scan line it holds for, the DAC entry and the colour, in the order
  // of the lines.
  frame.dac_writes = {
      {100, 3, Rgb6{63, 0, 0}},
      {101, 6, Rgb6{63, 63, 63}},  // entry 6 is no text colour: changes nothing
      {200, 3, Rgb6{0, 63, 0}},
      {200, 3, Rgb6{0, 0, 63}},  // the later of two writes to one line wins
      {310, 20, Rgb6{63, 63, 0}},
  };
  const RgbImage image = RasteriseFrame(frame);
  ASSERT_EQ(image.width, 720);
  ASSERT_EQ(image.height, 400);
  // The lines on both sides of a change are checked: 99 and 100, 199 and 200. None lies in
  // 304-319, where x 359 would fall in the 0x60 cell and not show entry 3.
  const struct {
    int y;
    Colour colour;
  } cases[] = {{0, kCyan},         {99, kCyan},        {100, {255, 0, 0}}, {150, {255, 0, 0}},
               {199, {255, 0, 0}}, {200, {0, 0, 255}}, {399, {0, 0, 255}}};
  for (const auto& c : cases) {
    for (int x : {0, 359, 719}) EXPECT_EQ(PixelAt(image, x, c.y), c.colour) << "line " << c.y;
  }
  // Row 20 spans lines 304-319: the brown cell turns yellow from line 310.
  EXPECT_TRUE(LineIs(image, 40, 309, kBrown));
  EXPECT_TRUE(LineIs(image, 40, 310, Colour{255, 255, 0}));
  EXPECT_TRUE(LineIs(image, 40, 319, Colour{255, 255, 0}));
}

TEST(RasterTest, BrightColoursComeFromTheUpperDacEntries) {
  Frame frame = BlankFrame(0x0F);
  // Character 219 sets every dot, so whichever pixel is read shows the foreground.
  Put(frame, 1, 1, 219, 0x0F);
  frame.dac_at_start[63] = Rgb6{10, 20, 30};
  // Pure red would show up if colour 15 were looked up as entry 15 instead of 63.
  frame.dac_at_start[15] = Rgb6{63, 0, 0};  // not shown by any text colour
  const RgbImage image = RasteriseFrame(frame);
  EXPECT_EQ(PixelAt(image, 4, 4), Colour(Expand6To8(10), Expand6To8(20), Expand6To8(30)));
}

TEST(RasterTest, NinthColumnCopiesTheEighthOnlyForLineDrawingCharacters) {
  // Each character's glyph has its eighth dot set on some line; the ninth dot follows it only
  // for C0-DF.
  const struct {
    uint8_t ch;
    bool joins;
  } cases[] = {{0xC4, true}, {0xDB, true},  {0xC0, true},
               {0xDF, true}, {0xB1, false}, {0xB2, false}};
  for (const auto& c : cases) {
    Frame frame = BlankFrame(0x07);
    Put(frame, 10, 5, c.ch, 0x1F);  // white on blue
    const RgbImage image = RasteriseFrame(frame);
    // Column 10 starts at x 81, so its eighth dot is x 88 and its ninth x 89.
    const int x8 = 9 * 9 + 7, x9 = 9 * 9 + 8;
    bool any_eighth = false;
    for (int line = 0; line < 16; ++line) {
      const int y = 4 * 16 + line;
      // Bit 7 is the leftmost dot, which makes bit 0 the eighth.
      const bool eighth = (kVgaFont8x16[c.ch][line] & 1) != 0;
      any_eighth |= eighth;
      EXPECT_EQ(PixelAt(image, x8, y), eighth ? kWhite : kBlue);
      const bool ninth = c.joins && eighth;
      EXPECT_EQ(PixelAt(image, x9, y), ninth ? kWhite : kBlue)
          << "character " << int(c.ch) << " line " << line;
    }
    // Without a set eighth dot the ninth would be background either way, and the case would pass
    // whatever the rule was.
    EXPECT_TRUE(any_eighth) << "character " << int(c.ch) << " tests nothing";
  }
}

TEST(RasterTest, FiftyLineModeDrawsNineByEightCells) {
  Frame frame = BlankFrame(0x07);
  frame.rows = 50;
  frame.font_height = 8;
  // Row 50 of 8-line cells starts at 49 * 8 = 392 and ends on the last scan line. Character 219
  // lies in C0-DF, so its ninth dot is white as well and LineIs holds for the full width.
  Put(frame, 80, 50, 219, 0x0F);
  Put(frame, 2, 2, 'A', 0x07);
  const RgbImage image = RasteriseFrame(frame);
  for (int y = 392; y < 400; ++y) EXPECT_TRUE(LineIs(image, 80, y, kWhite)) << y;
  EXPECT_TRUE(LineIs(image, 80, 391, kBlack));
  for (int line = 0; line < 8; ++line) {
    for (int dot = 0; dot < 8; ++dot) {
      const bool set = (kVgaFont8x8['A'][line] >> (7 - dot)) & 1;
      EXPECT_EQ(PixelAt(image, 9 + dot, 8 + line), set ? kLightGrey : kBlack);
    }
    // 'A' lies outside C0-DF, so its ninth dot, x 9 + 8 = 17, stays background.
    EXPECT_EQ(PixelAt(image, 17, 8 + line), kBlack);
  }
}

TEST(RasterTest, BitSevenBlinksAndIsNoBackgroundIntensity) {
  Frame frame = BlankFrame(0x07);
  Put(frame, 1, 1, 219, 0x8F);  // blinking white
  // Bits 4-6 of 0xF0 give background 7. A space has no foreground dots to hide, so the cell looks
  // the same in both phases.
  Put(frame, 2, 1, ' ', 0xF0);  // blink bit set: background stays light grey, not white
  frame.blink_on = true;
  RgbImage image = RasteriseFrame(frame);
  EXPECT_TRUE(LineIs(image, 1, 5, kWhite));
  EXPECT_TRUE(LineIs(image, 2, 5, kLightGrey));
  frame.blink_on = false;
  image = RasteriseFrame(frame);
  // In the off phase the glyph gives way to its background, colour 0 of 0x8F.
  EXPECT_TRUE(LineIs(image, 1, 5, kBlack));
  EXPECT_TRUE(LineIs(image, 2, 5, kLightGrey));
}

TEST(RasterTest, CursorShowsInTheForegroundDuringTheOnPhase) {
  Frame frame = BlankFrame(0x1E);  // yellow on blue
  frame.cursor_visible = true;
  frame.cursor_column = 3;
  frame.cursor_row = 2;
  frame.cursor_start = 6;
  frame.cursor_end = 7;
  RgbImage image = RasteriseFrame(frame);
  const Colour yellow{255, 255, 85}, blue = kBlue;
  for (int line = 0; line < 16; ++line) {
    EXPECT_TRUE(LineIs(image, 3, 16 + line, line == 13 || line == 14 ? yellow : blue)) << line;
  }
  EXPECT_TRUE(LineIs(image, 4, 16 + 13, blue));
  frame.blink_on = false;
  image = RasteriseFrame(frame);
  EXPECT_TRUE(LineIs(image, 3, 16 + 13, blue));
  // The on phase is restored first, so that only cursor_visible can account for the missing
  // cursor.
  frame.blink_on = true;
  frame.cursor_visible = false;
  image = RasteriseFrame(frame);
  EXPECT_TRUE(LineIs(image, 3, 16 + 13, blue));
}

TEST(RasterTest, CursorShapesFitTheCellHeight) {
  const struct {
    uint8_t start, end;
    int cell_height;
    bool shown;
    int first, last;
  } cases[] = {
      {6, 7, 16, true, 13, 14}, {0, 7, 16, true, 0, 15}, {4, 7, 16, true, 8, 15},
      {6, 7, 8, true, 6, 7},    {0, 7, 8, true, 0, 7},   {13, 14, 16, true, 13, 14},
      {14, 15, 8, false, 0, 0}, {7, 6, 16, false, 0, 0}, {0x26, 0x07, 16, true, 13, 14},
      {5, 12, 8, true, 5, 7},
  };
  for (const auto& c : cases) {
    int first = -1, last = -1;
    EXPECT_EQ(CursorScanLines(c.start, c.end, c.cell_height, first, last), c.shown)
        << int(c.start) << "-" << int(c.end) << " in " << c.cell_height;
    // `first` and `last` are checked only when the shape is shown; a caller should not use them
    // after false.
    if (c.shown) {
      EXPECT_EQ(first, c.first) << int(c.start) << "-" << int(c.end) << " in " << c.cell_height;
      EXPECT_EQ(last, c.last) << int(c.start) << "-" << int(c.end) << " in " << c.cell_height;
    }
  }
}

TEST(RasterTest, GlyphTablesHoldTheVgaCharacterSet) {
  const std::array<uint8_t, 16> a16 = {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE,
                                       0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(kVgaFont8x16['A'], a16);
  const std::array<uint8_t, 8> a8 = {0x38, 0x6C, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0x00};
  EXPECT_EQ(kVgaFont8x8['A'], a8);
  for (uint8_t row : kVgaFont8x16[219]) EXPECT_EQ(row, 0xFF);
  for (uint8_t row : kVgaFont8x8[219]) EXPECT_EQ(row, 0xFF);
  // The 8x8 glyphs the main font lacks come from the fill font: the triple bar, for one.
  const std::array<uint8_t, 8> triple_bar = {0x00, 0xFE, 0x00, 0xFE, 0x00, 0xFE, 0x00, 0x00};
  EXPECT_EQ(kVgaFont8x8[240], triple_bar);
  // Codes 0, 32 and 255 must be blank and every other code must have a dot in both sizes, so a
  // glyph that the build failed to fill in is caught here.
  for (int ch = 0; ch < 256; ++ch) {
    const bool blank = ch == 0 || ch == 32 || ch == 255;
    bool empty8 = true, empty16 = true;
    for (uint8_t row : kVgaFont8x8[ch]) empty8 &= row == 0;
    for (uint8_t row : kVgaFont8x16[ch]) empty16 &= row == 0;
    EXPECT_EQ(empty8, blank) << "8x8 glyph " << ch;
    EXPECT_EQ(empty16, blank) << "8x16 glyph " << ch;
  }
}

// Frame after frame, the image drawn by difference is the whole frame's picture, and the lines
// said to have changed are the ones whose pixels changed (a window redraws only those).
TEST(IncrementalRasterTest, DrawsWhatChangedAndTheSameAsAWholeFrame) {
  // The steps change one and the same frame in turn, so each count depends on the steps before it;
  // moving or removing one alters what the later ones should report.
  struct Step {
    const char* what;
    std::function<void(Frame&)> change;
    int changed_lines;  // -1: not counted
  };
  Frame frame = BlankFrame(0x1F);
  Put(frame, 10, 3, 'A', 0x1E);
  frame.cursor_visible = false;
  const Step steps[] = {
      {"the first frame draws everything", [](Frame&) {}, 400},
      {"nothing changed", [](Frame&) {}, 0},
      {"one cell", [](Frame& f) { Put(f, 40, 12, 'x', 0x1F); }, 16},
      {"a palette write on line 100 for the rest of the frame",
       [](Frame& f) {
         f.dac_writes = {{100, 1, Rgb6{9, 9, 9}}};
       },
       300},
      {"the same write again", [](Frame&) {}, 0},
      {"the write gone: the frame starts with it",
       [](Frame& f) {
         f.dac_writes.clear();
         f.dac_at_start[1] = Rgb6{9, 9, 9};
       },
       100},
      {"an entry no text colour shows",
       [](Frame& f) {
         f.dac_at_start[200] = Rgb6{1, 1, 1};
       },
       0},
      {"the cursor shows", [](Frame& f) { f.cursor_visible = true; }, -1},
      {"the cursor moves a row down", [](Frame& f) { f.cursor_row = 3; }, -1},
      {"blink off", [](Frame& f) { f.blink_on = false; }, -1},
      {"a blinking cell", [](Frame& f) { Put(f, 1, 20, 'B', 0x9F); }, 16},
      {"blink on", [](Frame& f) { f.blink_on = true; }, -1},
      {"50 lines",
       [](Frame& f) {
         f.rows = 50;
         f.font_height = 8;
       },
       400},
  };
  IncrementalRaster raster;
  RgbImage before;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change(frame);
    // Draw returns a reference to the raster's own bitset, so the copy keeps this step's result.
    const std::bitset<kScreenHeight> changed = raster.Draw(frame);
    const RgbImage whole = RasteriseFrame(frame);
    ASSERT_EQ(raster.image().pixels, whole.pixels);
    // The first step has no earlier picture to compare with.
    for (int y = 0; y < kScreenHeight && !before.pixels.empty(); ++y) {
      const std::size_t at = static_cast<std::size_t>(y) * kScreenWidth * 3;
      const bool differs =
          std::memcmp(before.pixels.data() + at, whole.pixels.data() + at, kScreenWidth * 3) != 0;
      // The check goes one way: a line whose pixels differ must be reported, but a reported line
      // may look the same. The blinking cell is added in the off phase, where it shows only
      // background, and its 16 lines still count.
      EXPECT_TRUE(!differs || changed.test(static_cast<std::size_t>(y))) << "line " << y;
    }
    if (step.changed_lines >= 0) {
      EXPECT_EQ(static_cast<int>(changed.count()), step.changed_lines);
    }
    before = whole;
  }
  // The frame is the one just drawn, so without this call Draw would report no line, as in the
  // "nothing changed" step.
  raster.Invalidate();
  EXPECT_EQ(raster.Draw(frame).count(), 400u);
}

TEST(RasterTest, PngHoldsThePixels) {
  Frame frame = BlankFrame(0x1F);
  Put(frame, 5, 5, 'Z', 0x4E);
  // A palette change partway down makes the file prove that colours were stored line by line.
  frame.dac_writes = {{17, 1, Rgb6{1, 2, 3}}};
  const RgbImage image = RasteriseFrame(frame);
  const std::string path = ::testing::TempDir() + "raster_test.png";
  std::string error;
  ASSERT_TRUE(WritePng(path, image, &error)) << error;

  png_image png;
  std::memset(&png, 0, sizeof png);
  // libpng's simplified reader wants the structure zeroed and its version set before the first
  // call.
  png.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&png, path.c_str()));
  png.format = PNG_FORMAT_RGB;
  // The size depends on the width and height read from the header and on the format chosen above,
  // so the buffer can only be made now.
  std::vector<uint8_t> back(PNG_IMAGE_SIZE(png));
  // A row stride of 0 means rows packed without gaps, the layout of RgbImage, so the two buffers
  // can be compared whole.
  ASSERT_TRUE(png_image_finish_read(&png, nullptr, back.data(), 0, nullptr));
  EXPECT_EQ(png.width, 720u);
  EXPECT_EQ(png.height, 400u);
  EXPECT_EQ(back, image.pixels);
  std::filesystem::remove(path);

  // A failed write returns false and names the path in the error text.
  EXPECT_FALSE(WritePng("/nonexistent-dir/x.png", image, &error));
  EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos);
}

}  // namespace
}  // namespace vz
