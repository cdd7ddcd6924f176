#include "host/terminal/cell_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace vz {
namespace {

// Synchronized update brackets: a terminal that knows mode 2026 shows what lies between them at
// once. They surround the non-empty updates in true colour and 256 colours, but not those in the
// BBS depths.
constexpr std::string_view kBegin = "\x1b[?2026h";
constexpr std::string_view kEnd = "\x1b[?2026l";

TermScreen BlankScreen() {
  TermScreen s;
  for (TermCell& c : s.cells) c = TermCell{U' ', 0xAAAAAA, 0x000000};
  return s;
}

// A writer that has drawn `first` already; Render then gives the bytes for the next screen.
struct DrawnWriter {
  // The first draw's bytes are thrown away; what matters is that the writer now holds `first` as
  // the screen the terminal shows.
  explicit DrawnWriter(const TermScreen& first, ColourDepth depth = ColourDepth::kTrueColour)
      : writer(depth) {
    std::string ignored;
    writer.Render(first, ignored);
  }
  std::string Next(const TermScreen& next) {
    std::string out;
    writer.Render(next, out);
    return out;
  }
  CellWriter writer;
};

std::string Bracketed(std::string_view body) {
  return std::string(kBegin) + std::string(body) + std::string(kEnd);
}

// An 8- or 16-colour terminal gets colours it has: 30-37 and 40-47, the bright foregrounds as
// 90-97, and bold off again before a dark foreground after a bright one (the Linux console
// takes 90-97 for bold too); never an index of the 256-colour palette.
TEST(CellWriterTest, SixteenColoursAreSentAsTheTerminalsOwn) {
  TermScreen s;
  for (TermCell& c : s.cells) c = TermCell{U' ', 7, 0};
  DrawnWriter w(s, ColourDepth::k16);
  s.At(1, 1) = TermCell{U'a', 14, 1};  // yellow on blue
  s.At(2, 1) = TermCell{U'b', 4, 1};   // red after yellow
  s.At(3, 1) = TermCell{U'c', 12, 6};  // bright red on brown
  EXPECT_EQ(w.Next(s), Bracketed("\x1b[1H\x1b[93;44ma\x1b[22;31mb\x1b[91;43mc"));
  for (int n = 0; n < 16 * 8; ++n) {
    s.At(n % 80 + 1, n / 80 + 3) =
        TermCell{U'x', static_cast<uint32_t>(n % 16), static_cast<uint32_t>(n / 16)};
  }
  CellWriter fresh(ColourDepth::k16);
  std::string all;
  fresh.Render(s, all);
  EXPECT_EQ(all.find("38;"), std::string::npos);
  EXPECT_EQ(all.find("48;"), std::string::npos);
  // Every colour, as a parameter of its own.
  std::string parameters;
  for (char c : all) parameters += c == '[' || c == 'm' ? ';' : c;
  for (int n : {30, 37, 90, 97, 40, 47}) {
    std::string parameter(1, ';');
    parameter += std::to_string(n);
    parameter += ';';
    EXPECT_NE(parameters.find(parameter), std::string::npos) << n;
  }
}

TEST(CellWriterTest, UnchangedFrameWritesNothing) {
  const TermScreen s = BlankScreen();
  DrawnWriter w(s);
  EXPECT_EQ(w.Next(s), "");
}

TEST(CellWriterTest, OneChangedCellIsOneMoveOneSgrOneGlyph) {
  TermScreen s = BlankScreen();
  DrawnWriter w(s);
  s.At(10, 5) = TermCell{U'A', 0xFFFF55, 0x0000AA};
  // The move names the row before the column, so At(10, 5) becomes 5;10H. Foreground and
  // background share one SGR: 0xFFFF55 is 255;255;85 and 0x0000AA is 0;0;170.
  EXPECT_EQ(w.Next(s), Bracketed("\x1b[5;10H\x1b[38;2;255;255;85;48;2;0;0;170mA"));
}

TEST(CellWriterTest, ARunOfSameColourCellsTakesOneSgr) {
  TermScreen s = BlankScreen();
  DrawnWriter w(s);
  const std::u32string word = U"HELLO\u2591";
  // Six cells from column 3 to 8. Their black background is still set from the first draw, so the
  // single SGR carries a foreground only.
  for (std::size_t i = 0; i < word.size(); ++i) {
    s.At(static_cast<int>(3 + i), 2) = TermCell{word[i], 0x55FF55, 0x000000};
  }
  EXPECT_EQ(w.Next(s), Bracketed("\x1b[2;3H\x1b[38;2;85;255;85mHELLO\xe2\x96\x91"));
}

TEST(CellWriterTest, ColourAlreadySetIsNotRepeatedAcrossMoves) {
  TermScreen s = BlankScreen();
  DrawnWriter w(s);
  s.At(1, 1) = TermCell{U'x', 0xFF5555, 0};
  s.At(1, 20) = TermCell{U'y', 0xFF5555, 0};
  const std::string out = w.Next(s);
  // Counting the letter m counts the SGRs, since the moves end in H and the glyphs are x and y.
  EXPECT_EQ(std::count(out.begin(), out.end(), 'm'), 1) << out;
  EXPECT_NE(out.find("\x1b[20Hy"), std::string::npos) << out;
}

TEST(CellWriterTest, ShortGapsAreRewrittenOrSteppedOverNotAddressed) {
  TermScreen s = BlankScreen();
  DrawnWriter w(s);
  // Rewriting the blank in column 2 costs one byte, less than any move. After b the cursor stands
  // in column 4, so column 30 is 26 steps right: CSI 26 C.
  s.At(1, 3) = TermCell{U'a', 0xAAAAAA, 0};
  s.At(3, 3) = TermCell{U'b', 0xAAAAAA, 0};  // one blank between: rewritten
  s.At(30, 3) = TermCell{U'c', 0xAAAAAA,
                         0};  // far along the row: stepped over
                              // The blank screen set no foreground yet: the first glyph sets it.
  EXPECT_EQ(w.Next(s), Bracketed("\x1b[3H\x1b[38;2;170;170;170ma b\x1b[26Cc"));
}

// A raster bar moves a line a frame: a 24-bit cell whose colour moved a step the eye does not
// tell keeps its look while the bar moves on, and takes the exact colour once the bar stops.
TEST(CellWriterTest, ARasterBarsSmallStepWaitsUntilTheBarStops) {
  TermScreen s = BlankScreen();
  s.raster_sampled = true;
  s.At(1, 2) = TermCell{U'\u2580', 0x038686, 0x017575};
  DrawnWriter w(s);
  s.At(1, 2) = TermCell{U'\u2580', 0x038A8A, 0x017979};
  EXPECT_EQ(w.Next(s), "");
  EXPECT_TRUE(w.writer.Behind());
  // The same screen again: the bar stands still.
  EXPECT_EQ(w.Next(s), Bracketed("\x1b[2H\x1b[38;2;3;138;138;48;2;1;121;121m\xe2\x96\x80"));
  EXPECT_FALSE(w.writer.Behind());
}

// What is sent at once however small the step: a larger step, a fade's step (the palette
// changed once in the frame), a new glyph, a colour of the 256.
TEST(CellWriterTest, OtherColourStepsAreSentAtOnce) {
  struct Case {
    const char* name;
    bool raster_sampled;
    ColourDepth depth;
    TermCell next;
  };
  const TermCell first{U'\u2592', 0x55FFFF, 0x0C8686};
  const Case cases[] = {
      {"larger step", true, ColourDepth::kTrueColour, {U'\u2592', 0x55FFFF, 0x0C7474}},
      {"fade", false, ColourDepth::kTrueColour, {U'\u2592', 0x55FFFF, 0x0C8A8A}},
      {"new glyph", true, ColourDepth::kTrueColour, {U'\u2593', 0x55FFFF, 0x0C8A8A}},
      {"256 colours", true, ColourDepth::k256, {U'\u2592', 51, 31}},
  };
  for (const Case& c : cases) {
    TermScreen s = BlankScreen();
    s.raster_sampled = c.raster_sampled;
    s.At(4, 3) = c.depth == ColourDepth::k256 ? TermCell{first.glyph, 51, 30} : first;
    DrawnWriter w(s, c.depth);
    s.At(4, 3) = c.next;
    EXPECT_NE(w.Next(s), "") << c.name;
    EXPECT_FALSE(w.writer.Behind()) << c.name;
  }
}

TEST(CellWriterTest, SpacesNeedOnlyTheirBackground) {
  TermScreen s = BlankScreen();
  DrawnWriter w(s);
  s.At(5, 5) = TermCell{U'#', 0x5555FF, 0};
  s.At(6, 5) = TermCell{U' ', 0xFFFFFF, 0};  // a different foreground, but it does not show
  // The space differs from the drawn cell in its foreground alone. It is still written, but needs
  // no SGR because the background stays black.
  EXPECT_EQ(w.Next(s), Bracketed("\x1b[5;5H\x1b[38;2;85;85;255m# "));
}

TEST(CellWriterTest, CursorFollowsTheEmulatedOne) {
  TermScreen s = BlankScreen();
  DrawnWriter w(s);
  s.cursor_visible = true;
  s.cursor_column = 7;
  s.cursor_row = 3;
  // Position, then shape, then visibility: the cursor is in place before it appears. The second
  // call sends nothing, as all three are remembered.
  EXPECT_EQ(w.Next(s), Bracketed("\x1b[3;7H\x1b[3 q\x1b[?25h"));
  EXPECT_EQ(w.Next(s), "");
  s.cursor_column = 8;
  EXPECT_EQ(w.Next(s), Bracketed(" ")) << "one column right: rewriting the blank is shortest";
  s.cursor_column = 2;
  // Going left from column 8 to 2 cannot be done by rewriting cells, so the position is addressed.
  EXPECT_EQ(w.Next(s), Bracketed("\x1b[3;2H"));
  s.cursor_visible = false;
  EXPECT_EQ(w.Next(s), Bracketed("\x1b[?25l"));
  s.cursor_visible = true;
  s.cursor_style = 0;  // the terminal's own shape: nothing sent for it
  EXPECT_EQ(w.Next(s), Bracketed("\x1b[?25h"));
}

TEST(CellWriterTest, CellsDrawnAwayFromTheCursorBringItBack) {
  TermScreen s = BlankScreen();
  s.cursor_visible = true;
  s.cursor_column = 2;
  s.cursor_row = 2;
  DrawnWriter w(s);
  // Drawing z takes the terminal's real cursor to row 10, so the update must end with a move back
  // to 2;2. Shape and visibility have not changed and are not repeated.
  s.At(40, 10) = TermCell{U'z', 0xAAAAAA, 0};
  EXPECT_EQ(w.Next(s), Bracketed("\x1b[10;40H\x1b[38;2;170;170;170mz\x1b[2;2H"));
}

TEST(CellWriterTest, LastColumnLeavesThePositionUnknown) {
  TermScreen s = BlankScreen();
  DrawnWriter w(s);
  // After a glyph in column 80 a terminal may hold the wrap pending or, if wider, step on to
  // column 81. The next cell is therefore reached by an absolute move, never by counting on the
  // wrap.
  s.At(80, 4) = TermCell{U'a', 0xAAAAAA, 0};
  s.At(1, 5) = TermCell{U'b', 0xAAAAAA, 0};
  EXPECT_EQ(w.Next(s), Bracketed("\x1b[4;80H\x1b[38;2;170;170;170ma\x1b[5Hb"));
}

TEST(CellWriterTest, InvalidatedWriterClearsAndDrawsEverything) {
  TermScreen s = BlankScreen();
  DrawnWriter w(s);
  w.writer.Invalidate();
  const std::string out = w.Next(s);
  // Finding the reset and clear at kBegin.size() means they come directly after the opening
  // bracket, before any cell.
  EXPECT_EQ(out.find("\x1b[0m\x1b[2J"), kBegin.size());
  // No sequence here contains a space, so the count is of cells alone: 80 * 25 = 2000. A visible
  // cursor would spoil it, because its shape sequence, such as CSI 3 SP q, has a space inside.
  EXPECT_EQ(std::count(out.begin(), out.end(), ' '), 80 * 25) << "every cell written";
  // A change of the number of rows redraws too.
  s.rows = 50;
  EXPECT_NE(w.Next(s).find("\x1b[2J"), std::string::npos);
}

TEST(CellWriterTest, OriginShiftsEveryMove) {
  TermScreen s = BlankScreen();
  CellWriter writer(ColourDepth::kTrueColour);
  // The origin is added to the 1-based cell: column 1 + 10 = 11 and row 1 + 2 = 3, hence 3;11H
  // below.
  writer.SetGeometry(10, 2, 100);
  std::string out;
  writer.Render(s, out);
  s.At(1, 1) = TermCell{U'q', 0xAAAAAA, 0};
  out.clear();
  writer.Render(s, out);
  EXPECT_EQ(out, Bracketed("\x1b[3;11H\x1b[38;2;170;170;170mq"));
}

TEST(CellWriterTest, Uses256ColourIndexesWhenAsked) {
  TermScreen s = BlankScreen();
  DrawnWriter w(s, ColourDepth::k256);
  // At this depth a cell's colours are palette indexes, not RGB values, and go out unchanged after
  // 38;5 and 48;5.
  s.At(2, 2) = TermCell{U'k', 196, 17};
  EXPECT_EQ(w.Next(s), Bracketed("\x1b[2;2H\x1b[38;5;196;48;5;17mk"));
}

// A BBS caller: colours in the DOS form, code page 437 or UTF-8, no sequence a DOS driver shows.
TermScreen BbsScreen() {
  TermScreen s;
  for (TermCell& c : s.cells) c = TermCell{U' ', 7, 0};
  return s;
}

// The writer is the caller's own, so a later Render on it continues from this draw.
std::string FirstBbsDraw(CellWriter& writer, const TermScreen& s) {
  std::string out;
  writer.Render(s, out);
  return out;
}

TEST(CellWriterBbsTest, AClearedScreenIsBlackSoOnlyWhatShowsIsDrawn) {
  TermScreen s = BbsScreen();
  s.At(1, 1) = TermCell{U'\u2554', 14, 1};  // yellow on blue
  s.At(2, 1) = TermCell{U'\u2550', 14, 1};
  s.At(5, 2) = TermCell{U' ', 3, 4};  // a red space: its foreground does not matter
  CellWriter writer(ColourDepth::kAnsiBbs, GlyphEncoding::kCp437);
  EXPECT_EQ(FirstBbsDraw(writer, s),
            "\x1b[0;40m\x1b[2J\x1b[1H\x1b[1;33;44m\xC9\xCD\x1b[2;5H\x1b[41m \x1b[?25l");
  CellWriter utf8(ColourDepth::kAnsiBbs, GlyphEncoding::kUtf8);
  EXPECT_EQ(FirstBbsDraw(utf8, s),
            "\x1b[0;40m\x1b[2J\x1b[1H\x1b[1;33;44m\xE2\x95\x94\xE2\x95\x90\x1b[2;5H\x1b[41m "
            "\x1b[?25l");
}

TEST(CellWriterBbsTest, BlinkingAndIceBackgroundsAreSgr5) {
  TermScreen s = BbsScreen();
  // Foreground 12 = 8 + 4 gives 1;31, background 2 gives 42, and the blink flag adds 5.
  s.At(1, 1) = TermCell{U'!', 12 | kTermBlink, 2};
  CellWriter blink(ColourDepth::kAnsiBbs, GlyphEncoding::kCp437);
  EXPECT_NE(FirstBbsDraw(blink, s).find("\x1b[1;31;42;5m!"), std::string::npos);
  s.At(1, 1) = TermCell{U'!', 12, 10};  // bright green behind, with iCE colours
  CellWriter ice(ColourDepth::kAnsiBbsIce, GlyphEncoding::kCp437);
  // With iCE colours the same bytes mean something else: background 10 = 8 + 2 is sent as 42, and
  // the 5 carries its brightness instead of blinking.
  EXPECT_NE(FirstBbsDraw(ice, s).find("\x1b[1;31;42;5m!"), std::string::npos);
}

TEST(CellWriterBbsTest, BytesTheTerminalActsOnAreNeverSent) {
  TermScreen s = BbsScreen();
  const char32_t acted_on[] = {U'\u2022', U'\u25D8', U'\u25CB', U'\u25D9', U'\u2640',
                               U'\u266A', U'\u2192', U'\u2190', U'\u2302'};
  int column = 1;
  for (char32_t glyph : acted_on) s.At(column++, 3) = TermCell{glyph, 7, 0};
  s.At(column, 3) = TermCell{U'\u263A', 7, 0};  // 1 is drawn by every BBS terminal
  CellWriter writer(ColourDepth::kAnsiBbs, GlyphEncoding::kCp437);
  EXPECT_EQ(FirstBbsDraw(writer, s), "\x1b[0;40m\x1b[2J\x1b[3H         \x01\x1b[?25l");
}

TEST(CellWriterBbsTest, TheLastCellIsErasedIntoColourWhereWritingItWouldScroll) {
  TermScreen s = BbsScreen();
  s.At(80, 25) = TermCell{U'\u2550', 1, 4};
  s.At(79, 25) = TermCell{U'x', 7, 0};
  CellWriter wraps(ColourDepth::kAnsiBbs, GlyphEncoding::kCp437);
  wraps.SetLastCellScrolls(true);
  EXPECT_EQ(FirstBbsDraw(wraps, s), "\x1b[0;40m\x1b[2J\x1b[25;79Hx\x1b[41m\x1b[K\x1b[?25l");
  CellWriter stays(ColourDepth::kAnsiBbs, GlyphEncoding::kCp437);
  EXPECT_EQ(FirstBbsDraw(stays, s), "\x1b[0;40m\x1b[2J\x1b[25;79Hx\x1b[34;41m\xCD\x1b[?25l");
}

TEST(CellWriterBbsTest, ChangesAreByDifferenceWithoutSynchronizedUpdates) {
  TermScreen s = BbsScreen();
  CellWriter writer(ColourDepth::kAnsiBbs, GlyphEncoding::kCp437);
  FirstBbsDraw(writer, s);
  s.At(10, 10) = TermCell{U'a', 15, 0};
  s.At(11, 10) = TermCell{U'b', 7, 0};
  std::string out;
  writer.Render(s, out);
  EXPECT_EQ(out, "\x1b[10;10H\x1b[1ma\x1b[0;40mb");
  out.clear();
  writer.Render(s, out);
  EXPECT_EQ(out, "");
  s.cursor_visible = true;
  s.cursor_style = 1;
  writer.Render(s, out);
  EXPECT_EQ(out, "\x1b[1H\x1b[?25h") << "back from where the drawing left it; no cursor shape";
}

Frame BlankFrame() {
  Frame f;
  for (std::size_t i = 0; i < f.cells.size(); i += 2) {
    f.cells[i] = ' ';
    f.cells[i + 1] = 0x07;
  }
  return f;
}

// The text is stored as raw code page 437 bytes, each followed by its attribute. It must fit in
// the row, since nothing here clips it.
void Put(Frame& f, int column, int row, std::string_view text, uint8_t attr = 0x07) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::size_t at = Frame::Offset(column + static_cast<int>(i), row);
    f.cells[at] = static_cast<uint8_t>(text[i]);
    f.cells[at + 1] = attr;
  }
}

// The whole screen, wherever the cursor stands: trailing blank rows and each row's trailing
// blank cells left out, empty rows kept between, black backgrounds as the terminal's own,
// CR LF after each row.
TEST(NormalScreenTextTest, PrintsTheWholeScreenInItsColoursOnTheTerminalsBackground) {
  Frame f = BlankFrame();
  Put(f, 1, 1, "Cannot ");
  Put(f, 8, 1, "\xB0", 0x1E);  // the block: yellow on blue
  Put(f, 1, 3, "x");
  Put(f, 79, 4, "  ", 0x10);  // blue spaces are not blank
  f.cursor_column = 1;
  f.cursor_row = 1;
  // The space after Cannot is kept because a coloured cell follows it. Each row ends with a reset,
  // so the next one sets its colours afresh. In row 4, 78 plain spaces lead up to the blue pair,
  // whose attribute 0x10 has a black foreground.
  EXPECT_EQ(NormalScreenText(f, DefaultVgaDac(), ColourDepth::kTrueColour, false),
            "\x1b[38;2;170;170;170;49mCannot "
            "\x1b[38;2;255;255;85;48;2;0;0;170m\xe2\x96\x91\x1b[0m\r\n"
            "\r\n"
            "\x1b[38;2;170;170;170;49mx\x1b[0m\r\n"
            "\x1b[38;2;170;170;170;49m" +
                std::string(78, ' ') + "\x1b[38;2;0;0;0;48;2;0;0;170m  \x1b[0m\r\n");
  // Fourteen characters are exactly the first SGR. Grey 170 maps to index 248, the grey 168 of the
  // 256-colour ramp.
  EXPECT_EQ(NormalScreenText(f, DefaultVgaDac(), ColourDepth::k256, false).substr(0, 14),
            "\x1b[38;5;248;49m");
}

// A terminal narrower than the screen would wrap each long row onto the next: every row is cut
// where the terminal ends, its colours and line end as before.
TEST(NormalScreenTextTest, RowsAreCutToTheTerminalsWidth) {
  Frame f = BlankFrame();
  Put(f, 1, 1, std::string(80, 'a'));
  Put(f, 60, 2, "12345678901234567890", 0x1E);
  Put(f, 75, 3, "b");  // beyond the terminal: the row shows nothing
  Put(f, 1, 4, "c");
  const std::string out = NormalScreenText(f, DefaultVgaDac(), ColourDepth::k16, true, 70);
  EXPECT_EQ(out, "\x1b[37;49m" + std::string(70, 'a') + "\x1b[0m\r\n" + "\x1b[37;49m" +
                     std::string(59, ' ') + "\x1b[93;44m12345678901\x1b[0m\r\n" +
                     "\r\n"
                     "\x1b[37;49mc\x1b[0m\r\n"
                     "^C\r\n");
  EXPECT_TRUE(NormalScreenText(f, DefaultVgaDac(), ColourDepth::k16, false, 80)
                  .starts_with("\x1b[37;49m" + std::string(80, 'a') + "\x1b[0m\r\n"));
}

// After Ctrl-Break the caret and C follow the screen on a line of their own.
TEST(NormalScreenTextTest, CtrlBreakEndsWithCaretCOnItsOwnLine) {
  Frame f = BlankFrame();
  EXPECT_EQ(NormalScreenText(f, DefaultVgaDac(), ColourDepth::kTrueColour, false), "");
  EXPECT_EQ(NormalScreenText(f, DefaultVgaDac(), ColourDepth::kTrueColour, true), "^C\r\n");
  Put(f, 80, 25, "z");
  f.rows = 25;
  const std::string out = NormalScreenText(f, DefaultVgaDac(), ColourDepth::kTrueColour, true);
  EXPECT_TRUE(out.ends_with("z\x1b[0m\r\n^C\r\n")) << out;
  // One line end for each of the 25 rows, the 24 empty ones included, and one after ^C.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 26);
  EXPECT_EQ(out.find("\r\r"), std::string::npos);
}

}  // namespace
}  // namespace vz
