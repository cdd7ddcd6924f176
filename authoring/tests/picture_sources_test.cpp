/*
 * Checks that a picture's cells and header fields survive the trip between the text source form
 * and the binary form with its SAUCE record, and that bad input in either form is refused with an
 * exact message. EveryCell builds a picture in memory for the round trip and for the refused
 * binaries, while Source builds text that can be spoiled in one layer or header at a time. The
 * parsers return an empty result on failure and append to the caller's error list, so the tests
 * look at both. Expected messages hold line and column numbers that follow from the layout Source
 * writes, so a change to that layout moves them.
 */
#include "authoring/picture_sources.h"

#include <gtest/gtest.h>

#include "formats/sauce.h"

namespace vz {
namespace {

// Every byte a picture may hold: each glyph 32-255 once and every attribute without blink.
PictureSource EveryCell() {
  PictureSource p;
  p.title = "Every cell";
  p.author = "Tester";
  p.group = "Velvet Static";
  p.date = "19950701";
  p.rows = 25;
  p.cells.resize(4000);
  // Cells are glyph and attribute byte pairs, 80 to a row, so 25 rows take 4000 bytes. The glyph
  // wraps after 224 cells: cell 223 holds 255 and cell 224 holds 32 again. As 7 and 128 share no
  // factor, the attribute passes through all of 0-127 every 128 cells, and bit 7, the blink bit,
  // stays clear.
  for (std::size_t i = 0; i < 2000; ++i) {
    p.cells[2 * i] = static_cast<uint8_t>(32 + i % 224);
    p.cells[2 * i + 1] = static_cast<uint8_t>(i * 7 % 128);
  }
  return p;
}

std::string Repeat(const std::string& line, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += line + "\n";
  return out;
}

// A 25-row source whose layers are all the same line, to spoil one line at a time.
std::string Source(const std::string& glyphs, const std::string& fore, const std::string& back,
                   const std::string& header = "title T\nauthor A\ngroup G\ndate 19950701\n") {
  return header + "rows 25\nglyphs\n" + Repeat(glyphs, 25) + "foreground\n" + Repeat(fore, 25) +
         "background\n" + Repeat(back, 25);
}

// Colour rows need all 80 digits, unlike glyph rows, so these are full width.
const std::string kFore(80, 'f'), kBack(80, '1');

TEST(PictureSource, EveryGlyphAndColourSurvivesTextAndBin) {
  const PictureSource p = EveryCell();
  std::vector<std::string> errors;
  const std::string text = PictureSourceText(p);
  const auto back = ParsePictureSource("every.txt", text, errors);
  // The message is guarded because front() on an empty vector is undefined.
  ASSERT_TRUE(back) << (errors.empty() ? "" : errors.front());
  EXPECT_EQ(back->cells, p.cells);
  EXPECT_EQ(back->title, "Every cell");
  EXPECT_EQ(back->date, "19950701");

  const std::string bin = PictureBin(p);
  const auto sauce = ParseSauce(bin);
  ASSERT_TRUE(sauce);
  EXPECT_EQ(sauce->data_type, kSauceDataTypeBinaryText);
  EXPECT_EQ(sauce->Width(), 80);
  // The size counts the cells alone, 25 * 80 * 2, without the SAUCE record that follows them.
  EXPECT_EQ(sauce->file_size, 4000u);
  EXPECT_EQ(sauce->font, "IBM VGA");
  EXPECT_EQ(sauce->flags, kSauceFlagsNineDotFont);
  const auto from_bin = PictureSourceFromBin("EVERY.BIN", bin, errors);
  ASSERT_TRUE(from_bin);
  // Comparing the text again, not just the cells, also covers the header fields that went through
  // the SAUCE record.
  EXPECT_EQ(PictureSourceText(*from_bin), text);
}

TEST(PictureSource, GlyphRowsMayLoseTheirTrailingSpaces) {
  std::vector<std::string> errors;
  const auto p = ParsePictureSource("short.txt", Source("▀▄ x", kFore, kBack), errors);
  ASSERT_TRUE(p) << errors.front();
  // Columns count from 1, as in the error messages, and the even byte of a pair is the glyph:
  // column 4 is byte 6 of the first row.
  auto cell = [&](int column) { return p->cells[static_cast<std::size_t>(column - 1) * 2]; };
  EXPECT_EQ(cell(1), 223);
  EXPECT_EQ(cell(2), 220);
  EXPECT_EQ(cell(4), 'x');
  for (int column = 5; column <= 80; ++column) EXPECT_EQ(cell(column), ' ');
  // The background digit 1 is the high four bits and the foreground digit f the low four.
  EXPECT_EQ(p->cells[1], 0x1F);  // white on blue
}

// A byte-order mark before the header is let go, and every line keeps its number.
TEST(PictureSource, AByteOrderMarkAtTheStartIsLetGo) {
  const std::string mark = "\xEF\xBB\xBF";
  std::vector<std::string> errors;
  const auto plain = ParsePictureSource("p.txt", Source("x", kFore, kBack), errors);
  const auto marked = ParsePictureSource("p.txt", mark + Source("x", kFore, kBack), errors);
  ASSERT_TRUE(marked) << errors.front();
  EXPECT_EQ(marked->title, "T");
  EXPECT_EQ(marked->cells, plain->cells);
  // Each background row is "9", so the parse fails well below the mark. Equal messages show that
  // the mark shifts no line number.
  std::vector<std::string> faults, marked_faults;
  ParsePictureSource("p.txt", Source("x", kFore, "9"), faults);
  ParsePictureSource("p.txt", mark + Source("x", kFore, "9"), marked_faults);
  ASSERT_FALSE(faults.empty());
  EXPECT_EQ(marked_faults, faults);
}

TEST(PictureSource, FiftyRowsMakeTheTallFont) {
  std::vector<std::string> errors;
  const std::string text = "title T\nauthor A\ngroup G\ndate 19950701\nrows 50\nglyphs\n" +
                           Repeat("█", 50) + "foreground\n" + Repeat(kFore, 50) + "background\n" +
                           Repeat(kBack, 50);
  // 50 rows of 80 two-byte cells make 8000 bytes, and the row count alone selects the font name.
  const auto p = ParsePictureSource("tall.txt", text, errors);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->cells.size(), 8000u);
  EXPECT_EQ(ParseSauce(PictureBin(*p))->font, "IBM VGA50");
}

// A text with one fault, and a part of the message it must give. The message may leave out the
// file name and line, as some cases do.
struct BadSource {
  const char* case_name;
  std::string text;
  const char* message;
};

TEST(PictureSource, NamesTheLineOfEveryFault) {
  const std::string glyphs81(81, 'x');
  // A character can be valid Unicode and still be refused: the smiley's place in code page 437 is
  // below 32, and the euro sign has none. A file that ends too soon is reported at its last line,
  // so a missing background layer gives 57, the last foreground row, not 58.
  const BadSource cases[] = {
      {"tab glyph", Source("a\tb", kFore, kBack), "pic.txt:7: column 2 has no printable"},
      {"smiley on a control byte", Source("☺", kFore, kBack), "pic.txt:7: column 1 has no"},
      {"not code page 437", Source("€", kFore, kBack), "column 1 has no printable code page 437"},
      {"broken UTF-8", Source("a\xC3", kFore, kBack), "pic.txt:7: column 2 is not UTF-8"},
      {"81 glyphs", Source(glyphs81, kFore, kBack), "pic.txt:7: more than 80 glyphs"},
      {"short colour row", Source("x", std::string(79, 'f'), kBack),
       "pic.txt:33: 79 digits, the foreground has 80 a row"},
      {"not a colour", Source("x", std::string(79, 'f') + "g", kBack),
       "pic.txt:33: column 80 is not a colour 0-f"},
      {"blink in the background", Source("x", kFore, "8" + std::string(79, '0')),
       "pic.txt:59: column 1 is not a background 0-7"},
      {"long title",
       Source("x", kFore, kBack,
              "title " + std::string(36, 't') + "\nauthor A\ngroup G\ndate 19950701\n"),
       "pic.txt:1: title has 36 characters, at most 35"},
      {"no author", Source("x", kFore, kBack, "title T\ngroup G\ndate 19950701\n"), "no author"},
      {"unknown header",
       Source("x", kFore, kBack, "title T\nauthor A\ngroup G\ndate 1995\nsize 3\n"),
       "pic.txt:5: expected title"},
      {"rows", "title T\nauthor A\ngroup G\ndate 19950701\nrows 24\n", "pic.txt:5: rows must be"},
      {"missing layer",
       "title T\nauthor A\ngroup G\ndate 19950701\nrows 25\nglyphs\n" + Repeat("x", 25) +
           "foreground\n" + Repeat(kFore, 25),
       "pic.txt:57: expected the line \"background\""},
      {"short layer",
       "title T\nauthor A\ngroup G\ndate 19950701\nrows 25\nglyphs\n" + Repeat("x", 25) +
           "foreground\n" + Repeat(kFore, 3),
       "the foreground end after 3 rows, not 25"},
      {"text after the layers", Source("x", kFore, kBack) + "more\n", "pic.txt:84: text after"},
  };
  for (const BadSource& c : cases) {
    SCOPED_TRACE(c.case_name);
    // A fresh list for each case, so that front() is this case's first fault and not one left from
    // the case before.
    std::vector<std::string> errors;
    EXPECT_FALSE(ParsePictureSource("pic.txt", c.text, errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.front().find(c.message), std::string::npos) << errors.front();
  }
}

TEST(PictureSource, FromBinRefusesWhatNoPictureHolds) {
  PictureSource p = EveryCell();
  std::vector<std::string> errors;
  // The length is right for 25 rows, so only the absent SAUCE record can be the reason.
  EXPECT_FALSE(PictureSourceFromBin("RAW.BIN", std::string(4000, 'x'), errors));
  // Cell 81 counted from 0 is one full row of 80 plus one, and the added 1 picks its attribute
  // byte. PictureBin writes the bit as it stands, which leaves the refusal to the reader.
  p.cells[2 * 81 + 1] = 0x8F;  // blink at column 2, row 2
  EXPECT_FALSE(PictureSourceFromBin("BLINK.BIN", PictureBin(p), errors));
  // Starts again from good cells, so that the blink bit cannot be the fault found next. Cutting to
  // 3840 bytes then drops exactly one row of 160.
  p = EveryCell();
  p.cells.resize(3840);
  EXPECT_FALSE(PictureSourceFromBin("SHORT.BIN", PictureBin(p), errors));
  // The three calls share one list, so this also proves that each refusal adds exactly one message
  // and keeps the earlier ones.
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(errors[0], "RAW.BIN: no SAUCE record");
  EXPECT_EQ(errors[1],
            "BLINK.BIN: the cell at column 2, row 2 has a control code or the blink bit");
  EXPECT_EQ(errors[2], "SHORT.BIN: 3840 bytes of cells, a picture has 4000 or 8000");
}

}  // namespace
}  // namespace vz
