// The built-in pictures: their records, what the rest of the magazine relies on in each of
// them, their text sources, and ShowImage.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "authoring/picture_sources.h"
#include "display/screen_images.h"
#include "formats/sauce.h"
#include "testing/test_machine.h"

namespace vz {
namespace {

// One row of the table that drives both EveryPicture tests. The picture is held as a function, so
// its record is fetched inside the test that uses it; the function returns a reference, so the
// record's address can be compared with what PictureByName gives.
struct PictureCase {
  const char* name;  // the short name of PictureByName, and of its source in issue/pictures
  const char* file;  // the .BIN the build makes of it
  const ScreenImage& (*picture)();
  int rows;
};

// The heights are written out here instead of being read from the records, so a picture built with
// the wrong number of rows fails.
const PictureCase kPictures[] = {
    {"intro", "INTRO.BIN", IntroPicture, 25},    {"backdrop", "BACKDROP.BIN", MenuBackdrop, 25},
    {"info", "INFO.BIN", InfoPicture, 25},       {"slide1", "SLIDE1.BIN", SlidePicture1, 50},
    {"slide2", "SLIDE2.BIN", SlidePicture2, 25}, {"slide3", "SLIDE3.BIN", SlidePicture3, 50},
    {"reader", "READER.BIN", ReaderFrame, 25},
};

// GoogleTest finds this overload by argument-dependent lookup and prints the short name of a
// failing parameter instead of the struct's raw bytes.
void PrintTo(const PictureCase& p, std::ostream* os) {
  *os << p.name;
}

// Columns and rows count from 1. A row is 80 cells of two bytes, character then attribute, so
// column 80 of row 1 is at offset 158 and column 1 of row 2 at 160. The range is not checked;
// callers must stay within the picture's rows.
uint8_t Char(const ScreenImage& image, int column, int row) {
  return image.cells[(row - 1) * 160 + (column - 1) * 2];
}
uint8_t Attr(const ScreenImage& image, int column, int row) {
  return image.cells[(row - 1) * 160 + (column - 1) * 2 + 1];
}
// Both ends are included, so 1 to 5 gives five characters. The bytes stay in code page 437, one
// per column, so an index found in a whole row is the column less one.
std::string RowText(const ScreenImage& image, int row, int from = 1, int to = 80) {
  std::string s;
  for (int x = from; x <= to; ++x) s += static_cast<char>(Char(image, x, row));
  return s;
}
// Attribute 7 is light grey on black; a space on a coloured background is not blank.
bool IsBlank(const ScreenImage& image, int column, int row) {
  return Char(image, column, row) == ' ' && Attr(image, column, row) == 7;
}
// The single and double box-drawing characters of code page 437 (179-218).
bool IsLineCharacter(uint8_t ch) {
  // The shades (176-178) and the solid and half blocks (219-223) lie just outside this range.
  return ch >= 179 && ch <= 218;
}

// ------------------------------------------------------------------ every picture

class EveryPicture : public ::testing::TestWithParam<PictureCase> {};

TEST_P(EveryPicture, RecordHasTheSizeOfItsRowsAndOnlyDrawableCells) {
  const PictureCase& p = GetParam();
  const ScreenImage& image = p.picture();
  EXPECT_EQ(image.columns, 80);
  EXPECT_EQ(image.rows, p.rows);
  EXPECT_EQ(image.length, p.rows == 25 ? 4000 : 8000);
  ASSERT_NE(image.cells, nullptr);
  // i steps over whole cells: i = 162 is cell 81 counted from 0, which gives column 2, row 2.
  for (int i = 0; i < image.length; i += 2) {
    const int column = i / 2 % 80 + 1, row = i / 160 + 1;
    // ASSERT stops at the first bad cell; EXPECT could report thousands for one broken picture.
    ASSERT_GE(image.cells[i], 32) << "control code at column " << column << ", row " << row;
    ASSERT_EQ(image.cells[i + 1] & 0x80, 0) << "blink bit at column " << column << ", row " << row;
  }
  // Addresses are compared, so the lookup must return the very record the function gives, not an
  // equal copy.
  EXPECT_EQ(PictureByName(p.name), &image);
}

TEST_P(EveryPicture, SourceHoldsTheCellsBuiltInAndTheirCredits) {
  const PictureCase& p = GetParam();
  const std::string name = std::string(p.name) + ".txt";
  // Binary mode keeps the line ends as they are in the file, so the parser sees its exact bytes.
  std::ifstream in(std::string(VORTZINE_PICTURES_DIR) + "/" + name, std::ios::binary);
  ASSERT_TRUE(in) << name;
  // The extra parentheses around the first iterator keep this from being read as a function
  // declaration.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> errors;
  const auto source = ParsePictureSource(name, text, errors);
  // The message is evaluated only on failure, so errors.front() is not touched when parsing
  // succeeds and the list may be empty.
  ASSERT_TRUE(source) << errors.front();
  EXPECT_EQ(source->rows, p.rows);
  const ScreenImage& image = p.picture();
  // The sizes must agree before the memcmp below, which reads image.length bytes from both sides.
  ASSERT_EQ(source->cells.size(), image.length);
  EXPECT_EQ(std::memcmp(source->cells.data(), image.cells, image.length), 0)
      << "rebuild the pictures";
  const PictureCredits& credits = CreditsOf(image);
  EXPECT_EQ(credits.file_name, p.file);
  EXPECT_EQ(credits.title, source->title);
  EXPECT_EQ(credits.author, source->author);
  EXPECT_EQ(credits.group, "Velvet Static");
  EXPECT_FALSE(source->title.empty());
  EXPECT_FALSE(source->author.empty());
}

// The short names become test name suffixes, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Pictures, EveryPicture, ::testing::ValuesIn(kPictures),
                         [](const auto& test) { return std::string(test.param.name); });

// A number past the last slide, an empty name and a different case must each give null, so the
// lookup is exact and case-sensitive.
TEST(PictureByName, KnowsNoOtherName) {
  EXPECT_EQ(PictureByName("slide4"), nullptr);
  EXPECT_EQ(PictureByName(""), nullptr);
  EXPECT_EQ(PictureByName("Intro"), nullptr);
}

// ------------------------------------------------------------------ what the magazine relies on

TEST(IntroPicture, LogoShowsColourThreeWhereTheRasterBarsRun) {
  const ScreenImage& image = IntroPicture();
  int cyan = 0;
  for (int row = 5; row <= 15; ++row) {
    int in_row = 0;
    for (int x = 1; x <= 80; ++x) {
      const uint8_t attr = Attr(image, x, row);
      // A space shows only its background: attribute 0x03 on a space is not counted, while 0x30 on
      // a space is.
      const bool shows_fg = Char(image, x, row) != ' ';
      if ((shows_fg && (attr & 15) == 3) || (attr >> 4 & 7) == 3) ++in_row;
    }
    EXPECT_GE(in_row, 10) << "row " << row;
    cyan += in_row;
  }
  // Ten cells in each of the eleven rows would make only 110, so the total asks for a much denser
  // logo than the minimum per row.
  EXPECT_GE(cyan, 300);
  // The bars change colour 3 from near black to bright cyan: a letter in that colour, or on it,
  // vanishes in one frame or the other. Every caption keeps clear of it.
  for (int row = 1; row <= 25; ++row) {
    for (int x = 1; x <= 80; ++x) {
      const uint8_t ch = Char(image, x, row), attr = Attr(image, x, row);
      // In the default C locale only ASCII letters and digits pass, so the line and block
      // characters of the logo may use colour 3 freely.
      if (!std::isalnum(ch)) continue;
      EXPECT_NE(attr & 15, 3) << "caption in colour 3 at column " << x << ", row " << row;
      EXPECT_NE(attr >> 4 & 7, 3) << "caption on colour 3 at column " << x << ", row " << row;
    }
  }
  // Ink across the logo rows, nothing above them but ornaments.
  for (int row = 3; row <= 21; ++row) EXPECT_NE(RowText(image, row), std::string(80, ' '));
  const std::string title = RowText(image, 23);
  // The parts are searched for one by one, which leaves their order and spacing in the caption row
  // open.
  EXPECT_NE(title.find("Vortzine"), std::string::npos);
  EXPECT_NE(title.find("#1"), std::string::npos);
  EXPECT_NE(title.find("July"), std::string::npos);
  EXPECT_NE(title.find("1995"), std::string::npos);
}

TEST(MenuBackdrop, BarTitlesBlockFieldRuleAndAFreeMarqueeLine) {
  const ScreenImage& image = MenuBackdrop();
  EXPECT_EQ(Char(image, 1, 1), 221);   // ▌
  EXPECT_EQ(Char(image, 80, 1), 222);  // ▐
  const std::string bar = RowText(image, 1);
  // Where the menu bar draws the titles when they are not highlighted.
  const std::pair<const char*, std::size_t> titles[] = {{"LanternBBS", 5},
                                                        {"Velvet Static", 20},
                                                        {"Group Reviews", 38},
                                                        {"New Programs", 56},
                                                        {"Exit", 72}};
  // find counts from 0, hence the +1. A missing title gives npos, which wraps to 0 and equals none
  // of the columns, so it fails as well.
  for (const auto& [title, column] : titles) EXPECT_EQ(bar.find(title) + 1, column) << title;
  // A cell counts as drawn when it has a character other than a space or a background other than
  // black.
  int drawn = 0;
  for (int row = 3; row <= 23; ++row)
    for (int x = 1; x <= 80; ++x) drawn += Char(image, x, row) != ' ' || Attr(image, x, row) >> 4;
  // Rows 3 to 23 hold 21 * 80 = 1680 cells, of which seven tenths, 1176, must be drawn.
  EXPECT_GE(drawn, 21 * 80 * 7 / 10) << "the field between bar and rule is not dense";
  for (int x = 1; x <= 80; ++x) {
    EXPECT_TRUE(IsLineCharacter(Char(image, x, 24))) << "row 24, column " << x;
    EXPECT_TRUE(IsBlank(image, x, 25)) << "row 25, column " << x;
  }
}

TEST(MenuBackdrop, WordsStandWhereNoSectionBoxReaches) {
  // The boxes cover rows 8 to 17 (the tallest section) from column 7 to 75; what is drawn
  // there is texture, so a box cuts no word and no letter of the masthead above it.
  const ScreenImage& image = MenuBackdrop();
  for (int row = 8; row <= 17; ++row)
    for (int x = 7; x <= 75; ++x)
      EXPECT_FALSE(std::isalnum(Char(image, x, row))) << "column " << x << ", row " << row;
  // Rows 2 to 7 are joined because the word may stand on whichever of them the masthead uses.
  std::string masthead;
  for (int row = 2; row <= 7; ++row) masthead += RowText(image, row);
  EXPECT_NE(masthead.find("issue"), std::string::npos);
}

TEST(InfoPicture, HeadingAndCreditLine) {
  const ScreenImage& image = InfoPicture();
  EXPECT_NE(RowText(image, 4).find("Roundwell"), std::string::npos);
  const std::string credits = RowText(image, 22);
  for (const char* maker : {"IronWaltz", "Grayfern", "Quillan"})
    EXPECT_NE(credits.find(maker), std::string::npos) << maker;
  // Counts shades, lines and blocks (176-223) but no letters: at least 250 of the 800 cells in
  // these ten rows.
  int logo = 0;
  for (int row = 6; row <= 15; ++row)
    for (int x = 1; x <= 80; ++x) logo += Char(image, x, row) >= 176 && Char(image, x, row) <= 223;
  EXPECT_GE(logo, 250);
}

TEST(SlidePictures, AdvertsWithTheirNumbersAndOrnaments) {
  for (const ScreenImage* image : {&SlidePicture1(), &SlidePicture2(), &SlidePicture3()}) {
    bool number = false;
    // The slides differ in height, so the search runs to each record's own row count; the number
    // may stand on any row.
    for (int row = 1; row <= image->rows; ++row)
      number = number || RowText(*image, row).find("(555)") != std::string::npos;
    EXPECT_TRUE(number) << image->rows << "-row slide without a phone number";
  }
  // The second slide's ornaments run down both sides of its text column.
  const ScreenImage& second = SlidePicture2();
  for (int row = 1; row <= 25; ++row) {
    // Only characters are compared here, so five coloured spaces would still count as an empty
    // margin.
    EXPECT_NE(RowText(second, row, 1, 5), "     ") << "row " << row;
    EXPECT_NE(RowText(second, row, 76, 80), "     ") << "row " << row;
  }
}

TEST(ReaderFrame, StatusFieldsAndAFreeTextArea) {
  const ScreenImage& image = ReaderFrame();
  const std::string top = RowText(image, 1, 1, 80) + RowText(image, 2) + RowText(image, 3) +
                          RowText(image, 4) + RowText(image, 5) + RowText(image, 6) +
                          RowText(image, 7) + RowText(image, 8);
  EXPECT_NE(top.find("issue"), std::string::npos);
  EXPECT_NE(top.find("1995"), std::string::npos);
  for (int x = 1; x <= 80; ++x) EXPECT_TRUE(IsBlank(image, x, 9)) << "row 9, column " << x;

  const std::string status = RowText(image, 10);
  const auto label = status.find("Percent");
  // This has to stop the test: npos + 7 wraps round to 6 and would pass the comparison that
  // follows.
  ASSERT_NE(label, std::string::npos);
  // The 0-based index plus the seven letters is the 1-based column of the last letter: an index of
  // 6 puts the label in columns 7 to 13, the last place that fits.
  EXPECT_LT(label + 7, 14u) << "the label must stand before the bracket at column 14";
  EXPECT_EQ(Char(image, 14, 10), '[');
  EXPECT_EQ(Char(image, 19, 10), ']');
  EXPECT_EQ(Char(image, 21, 10), '[');
  EXPECT_EQ(Char(image, 74, 10), ']');
  // The cells between each pair of brackets must be empty in the picture: four in the first field,
  // 52 in the second.
  for (int x = 15; x <= 18; ++x) EXPECT_TRUE(IsBlank(image, x, 10)) << "column " << x;
  for (int x = 22; x <= 73; ++x) EXPECT_TRUE(IsBlank(image, x, 10)) << "column " << x;

  for (int x = 1; x <= 80; ++x) {
    EXPECT_TRUE(IsLineCharacter(Char(image, x, 11))) << "row 11, column " << x;
    EXPECT_TRUE(IsLineCharacter(Char(image, x, 25))) << "row 25, column " << x;
    for (int row = 12; row <= 24; ++row)
      EXPECT_TRUE(IsBlank(image, x, row)) << "row " << row << ", column " << x;
  }
  // IsLineCharacter accepts single and double lines alike, so one cell of each rule pins down
  // which kind it is.
  EXPECT_EQ(Char(image, 40, 11), 196);  // ─
  EXPECT_EQ(Char(image, 40, 25), 205);  // ═
}

// ------------------------------------------------------------------ ShowImage

TEST(ShowImage, CopiesTheCellsAndLeavesCursorColourAndTheRestAlone) {
  testing::TestPc t;
  Machine& pc = t.pc;
  // Neighbouring bytes of this pattern differ, so a byte past the picture that was cleared or
  // overwritten shows up in the check below.
  for (int i = 0; i < kTextScreenBytes; ++i) pc.TextScreen()[i] = static_cast<uint8_t>(i * 7 + 1);
  // Cursor and colour are set to distinctive values first, so a reset by ShowImage would be
  // noticed.
  pc.MoveCursor(17, 9);
  pc.SetCurrentAttr(0x1E);
  const ScreenImage& image = IntroPicture();
  ShowImage(pc, image);
  EXPECT_EQ(std::memcmp(pc.TextScreen(), image.cells, 4000), 0);
  for (int i = 4000; i < kTextScreenBytes; ++i)
    ASSERT_EQ(pc.TextScreen()[i], static_cast<uint8_t>(i * 7 + 1)) << "byte " << i;
  EXPECT_EQ(pc.CursorColumn(), 17);
  EXPECT_EQ(pc.CursorRow(), 9);
  EXPECT_EQ(pc.CurrentAttr(), 0x1E);
  // The same cells are read again through a frame, which ties its 1-based coordinates to those of
  // Char and Attr.
  const Frame frame = pc.SnapshotFrame();
  for (int row = 1; row <= 25; ++row)
    for (int x = 1; x <= 80; ++x) {
      ASSERT_EQ(frame.Char(x, row), Char(image, x, row));
      ASSERT_EQ(frame.Attr(x, row), Attr(image, x, row));
    }
}

TEST(ShowImage, TallSlideFillsAllFiftyRowsInFiftyLineMode) {
  testing::TestPc t;
  Machine& pc = t.pc;
  pc.SetTextMode(3 + 256);
  // Without 50 rows the checks below would say nothing about a tall picture, so the test stops
  // here.
  ASSERT_EQ(pc.ConsoleRows(), 50);
  const ScreenImage& image = SlidePicture1();
  ShowImage(pc, image);
  EXPECT_EQ(std::memcmp(pc.TextScreen(), image.cells, 8000), 0);
  // Row 26 of the picture starts at text memory offset 4000.
  EXPECT_EQ(std::memcmp(pc.TextScreen() + 4000, image.cells + Frame::Offset(1, 26), 160), 0);
  const Frame frame = pc.SnapshotFrame();
  EXPECT_EQ(frame.rows, 50);
  for (int x = 1; x <= 80; ++x) ASSERT_EQ(frame.Char(x, 50), Char(image, x, 50));
}

// ------------------------------------------------------------------ SAUCE records

TEST(Sauce, TrailerReadsBackAndArtIsCutOffIt) {
  // The SAUCE title field is 35 characters wide, so this title fills it with no padding and shows
  // that the last character survives.
  SauceRecord r;
  r.title = "A title of exactly thirty-five char";
  r.author = "Someone";
  r.group = "Velvet Static";
  r.date = "19950701";
  r.file_size = 6;
  r.font = "IBM VGA50";
  const std::string file = std::string("ab\xB0\x07 \x07", 6) + SauceTrailer(r);
  // Six bytes of art, one end-of-file mark, then the record.
  ASSERT_EQ(file.size(), 6u + 1 + kSauceBytes);
  const auto back = ParseSauce(file);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->title, r.title);
  EXPECT_EQ(back->author, "Someone");
  EXPECT_EQ(back->group, "Velvet Static");
  EXPECT_EQ(back->date, "19950701");
  EXPECT_EQ(back->file_size, 6u);
  // The test never sets a width; 80 comes from what a fresh record and its trailer carry.
  EXPECT_EQ(back->Width(), 80);
  EXPECT_EQ(back->font, "IBM VGA50");
  EXPECT_EQ(SauceArt(file), std::string_view(file).substr(0, 6));
  // No record: the whole file is art. A record without a size: cut at the end-of-file mark.
  EXPECT_EQ(SauceArt("plain cells"), "plain cells");
  EXPECT_FALSE(ParseSauce("plain cells"));
  r.file_size = 0;
  EXPECT_EQ(SauceArt(std::string("abcd") + SauceTrailer(r)), "abcd");
}

}  // namespace
}  // namespace vz
