/*
 * Tests the way from article sources to the assembled VORTZINE.DAT: text is parsed into code page
 * 437 lines, files without a directive are placed after the one before, the line numbers are
 * checked for gaps and overlaps, and the lines are joined with CR LF. Two tables of faulty
 * sources, one matching part of a message and one the complete list, are run with LF and again
 * with CR LF. Parsing and checking append their faults to a vector the caller passes.
 */
#include "formats/article_sources.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vz {
namespace {

struct BadSource {
  const char* case_name;
  const char* file_name;
  const char* text;
  const char* message_part;
};

// Every fault must name the file and the line it is on.
constexpr BadSource kBadSources[] = {
    {"misspelt directive", "0001-a.txt", "@rnage 1 1\nx\n", "0001-a.txt:1: the first line must be"},
    {"last before first", "0005-a.txt", "@range 5 4\nx\n", "0005-a.txt:1: the first line"},
    {"too few lines", "0001-a.txt", "@range 1 3\nx\nx\n",
     "needs 3 lines after the directive, the file has 2"},
    {"too many lines", "0001-a.txt", "@range 1 1\nx\nx\n",
     "needs 1 lines after the directive, the file has 2"},
    {"name off by one", "0002-a.txt", "@filler 1 1\nx\n",
     "must start with the first line number: \"0001-"},
    {"blank first line", "0001-a.txt", "@range 1 2\n   \nx\n",
     "0001-a.txt:2: an article's first line"},
    {"blank last line", "0001-a.txt", "@range 1 2\nx\n\n", "0001-a.txt:3: an article's last line"},
    {"too wide", "0001-a.txt",
     "@filler 1 2\n\n"
     "════════════════════════════════════════════════════════════════════════════════\n",
     "0001-a.txt:3: line is 80 characters wide, at most 79 fit (VORTZINE.DAT line 2)"},
};

TEST(ParseArticleSource, ReportsEveryFaultWithFileAndLine) {
  for (const BadSource& bad : kBadSources) {
    SCOPED_TRACE(bad.case_name);
    std::vector<std::string> errors;
    ParseArticleSource(bad.file_name, bad.text, errors);
    ASSERT_FALSE(errors.empty());
    // A source may give more than one fault, so a match in one of them is enough.
    bool found = false;
    for (const std::string& e : errors)
      found = found || e.find(bad.message_part) != std::string::npos;
    EXPECT_TRUE(found) << errors.front();
  }
}

// A file's bytes and every fault they give, in full: all the characters a line cannot hold in
// one fault, each shown (by name when it would show nothing) with its code point and a stand-in
// where code page 437 or ASCII has one; the line's width checked all the same.
struct LineFaultCase {
  const char* case_name;
  std::string text;
  std::vector<std::string> faults;
};

const std::string kNo437 = " has no printable code page 437 byte";
// Opens the list when a line has two or more different characters to tell; a single one, even
// repeated, has kNo437 after its columns instead.
const std::string kNo437List = "characters with no printable code page 437 byte: ";

// Columns count characters from 1, not bytes: in the pasted text the dash is at column 10, though
// each curly quote before it takes three bytes. A malformed byte takes a column of its own, so the
// overlong pair is at 2 and 3, and so does a lone CR. Some literals are split after a hex escape
// because a hex digit next to it, such as the 3 of 31m, would be read as part of the escape.
std::vector<LineFaultCase> LineFaultCases() {
  return {
      {"one character",
       "@filler 7 7\nab€\n",
       {"0007-a.txt:2: character € (U+20AC) at column 3" + kNo437 +
        " (use EUR) (VORTZINE.DAT line 7)"}},
      {"pasted text, all at once",
       "“Quotes” — it’s…\n",
       {"0007-a.txt:1: " + kNo437List +
        "“ (U+201C) at column 1 (use \"); ” (U+201D) at column 8 (use \"); — (U+2014) at column "
        "10 (use -); ’ (U+2019) at column 14 (use '); … (U+2026) at column 16 (use ...)"}},
      {"a character again",
       "a – b – c\n",
       {"0007-a.txt:1: character – (U+2013) at columns 3 and 7" + kNo437 + " (use -)"}},
      {"a fault a line",
       "ok\n• one\nfine\n→ two\n",
       {"0007-a.txt:2: character • (U+2022) at column 1" + kNo437 + " (use ∙)",
        "0007-a.txt:4: character → (U+2192) at column 1" + kNo437 + " (use ->)"}},
      {"too wide as well",
       std::string(78, 'x') + "——\n",
       {"0007-a.txt:1: character — (U+2014) at columns 79 and 80" + kNo437 + " (use -)",
        "0007-a.txt:1: line is 80 characters wide, at most 79 fit"}},
      {"a glyph only among the control codes",
       "☺ §\n",
       {"0007-a.txt:1: " + kNo437List + "☺ (U+263A) at column 1; § (U+00A7) at column 3"}},
      {"tab",
       "a\tb\n",
       {"0007-a.txt:1: character U+0009 (tab) at column 2" + kNo437 + " (use spaces)"}},
      // Controls and characters that show nothing are told by name, never sent to the terminal.
      {"escape",
       "a\x1b[2Jb\n",
       {"0007-a.txt:1: character U+001B (control character) at column 2" + kNo437}},
      {"C1 control",
       "a\xC2\x9B"
       "31m\n",
       {"0007-a.txt:1: character U+009B (control character) at column 2" + kNo437}},
      {"direction override",
       "abc\xE2\x80\xAE"
       "def\n",
       {"0007-a.txt:1: character U+202E (direction control) at column 4" + kNo437 +
        " (delete it)"}},
      {"byte order mark inside a line and a zero-width space",
       "Hello\xEF\xBB\xBF\xE2\x80\x8B\n",
       {"0007-a.txt:1: " + kNo437List +
        "U+FEFF (byte order mark) at column 6 (delete it); U+200B (zero-width space) at column 7 "
        "(delete it)"}},
      {"broken UTF-8", "a\xC3\n", {"0007-a.txt:1: malformed UTF-8 at column 2 (\\xc3)"}},
      {"Latin-1 bytes",
       "caf\xE9 cr\xE8me\n",
       {"0007-a.txt:1: malformed UTF-8 at columns 4 (\\xe9) and 8 (\\xe8)"}},
      // An overlong 'A' and an encoded surrogate are no characters at all.
      {"overlong form",
       "a\xC1\x81\n",
       {"0007-a.txt:1: malformed UTF-8 at columns 2 (\\xc1) and 3 (\\x81)"}},
      {"surrogate",
       "ab\xED\xA0\x80\n",
       {"0007-a.txt:1: malformed UTF-8 at columns 3 (\\xed), 4 (\\xa0) and 5 (\\x80)"}},
      {"carriage return inside a line",
       "ab\rcd\n",
       {"0007-a.txt:1: a carriage return (CR) alone at column 3 (a line ends in LF or CR LF)"}},
      {"carriage return at the end of the file",
       "ab\r",
       {"0007-a.txt:1: a carriage return (CR) alone at column 3 (a line ends in LF or CR LF)"}},
      {"a file saved with CR alone",
       "a\rb\rc\r",
       {"0007-a.txt:1: carriage returns (CR) alone at columns 2, 4 and 6 (a line ends in LF or "
        "CR LF)"}},
      {"every kind in one line",
       "—\xFF\rx\n",
       {"0007-a.txt:1: character — (U+2014) at column 1" + kNo437 +
        " (use -); malformed UTF-8 at column 2 (\\xff); a carriage return (CR) alone at column 3 "
        "(a line ends in LF or CR LF)"}},
      // A paragraph pasted as one line is told in part: the places a line of the viewer holds.
      {"a line far too wide",
       std::string(10, 'x') +
           [] {
             std::string euros;
             for (int i = 0; i < 200; ++i) euros += "€";
             return euros;
           }() +
           "\n",
       {[] {
          // The 200 euro signs stand at columns 11 to 210. The message names the first 79 of them,
          // 11 to 89, and counts the others: 200 - 79 = 121.
          std::string columns;
          for (int c = 11; c < 11 + 79; ++c) columns += std::to_string(c) + ", ";
          columns.resize(columns.size() - 2);
          return "0007-a.txt:1: character € (U+20AC) at columns " + columns + " and 121 more" +
                 kNo437 + " (use EUR)";
        }(),
        "0007-a.txt:1: line is 210 characters wide, at most 79 fit"}},
  };
}

TEST(ParseArticleSource, ToldEveryCharacterOfALineAtOnce) {
  for (const LineFaultCase& c : LineFaultCases()) {
    SCOPED_TRACE(c.case_name);
    std::vector<std::string> errors;
    ParseArticleSource("0007-a.txt", c.text, errors);
    EXPECT_EQ(errors, c.faults);
  }
}

// A file saved with CR LF line ends, as DOS editors save it, is the same file as with LF: the
// same lines in VORTZINE.DAT, the same faults on the same lines.
std::string WithCrLf(std::string_view text) {
  // A CR already in the text is kept, so input that has CR LF would come out with CR CR LF.
  std::string out;
  for (const char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

TEST(ParseArticleSource, CrLfLineEndsGiveWhatLfGives) {
  const std::vector<std::pair<std::string, std::string>> files = {
      {"0001-title.txt", "@range 1 3\nTitle ·VS·\n\n════ End\n"},
      {"0004-rule.txt", "@filler 4 5\n\n░▒▓█\n"},
      {"c.txt", "\nHello\n\nWorld"},
  };
  std::vector<ArticleSource> lf, crlf;
  std::vector<std::string> errors;
  for (const auto& [name, text] : files) {
    lf.push_back(ParseArticleSource(name, text, errors));
    crlf.push_back(ParseArticleSource(name, WithCrLf(text), errors));
  }
  ASSERT_TRUE(errors.empty()) << errors.front();
  for (std::vector<ArticleSource>* sources : {&lf, &crlf}) {
    // Placing comes before the coverage check, which needs line numbers for the file that has no
    // directive to state them.
    PlaceArticles(*sources);
    CheckArticleCoverage(*sources, errors);
  }
  ASSERT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(AssembleArticleFile(crlf), AssembleArticleFile(lf));
  // Comparing the two forms alone would pass if both were wrong alike, so the bytes are spelled
  // out too. The last line gains the CR LF its file lacks.
  EXPECT_EQ(AssembleArticleFile(lf),
            "Title \xFAVS\xFA\r\n\r\n\xCD\xCD\xCD\xCD End\r\n\r\n\xB0\xB1\xB2\xDB\r\n\r\nHello\r\n"
            "\r\nWorld\r\n");

  for (const LineFaultCase& c : LineFaultCases()) {
    // These cases turn on a CR that stands alone, which the LF test already covers.
    if (c.text.find('\r') != std::string::npos) continue;
    SCOPED_TRACE(c.case_name);
    std::vector<std::string> errors_crlf;
    ParseArticleSource("0007-a.txt", WithCrLf(c.text), errors_crlf);
    EXPECT_EQ(errors_crlf, c.faults);
  }
  for (const BadSource& bad : kBadSources) {
    SCOPED_TRACE(bad.case_name);
    std::vector<std::string> errors_lf, errors_crlf;
    ParseArticleSource(bad.file_name, bad.text, errors_lf);
    ParseArticleSource(bad.file_name, WithCrLf(bad.text), errors_crlf);
    EXPECT_EQ(errors_crlf, errors_lf);
  }
}

// The rule is 79 characters but 237 bytes of UTF-8, so it would break the width limit if bytes
// were counted. Each character becomes one byte. The blank line inside the article is allowed,
// unlike one at its start or end.
TEST(ParseArticleSource, EncodesGlyphsAsCodePage437AndCountsCharactersNotBytes) {
  std::vector<std::string> errors;
  std::string rule;
  for (int i = 0; i < 79; ++i) rule += "═";
  const ArticleSource source =
      ParseArticleSource("0021-a.txt", "@range 21 23\n·VS· ■ ░▒▓█\n\n" + rule + "\n", errors);
  ASSERT_TRUE(errors.empty()) << errors.front();
  ASSERT_EQ(source.lines.size(), 3u);
  EXPECT_EQ(source.lines[0], "\xFAVS\xFA \xFE \xB0\xB1\xB2\xDB");
  EXPECT_EQ(source.lines[1], "");
  EXPECT_EQ(source.lines[2], std::string(79, '\xCD'));
  EXPECT_FALSE(source.filler);
}

// An @range source with a blank first or last line is a fault; a filler may have both, and they
// count towards its lines: 44 and 46 are blank, 45 is x.
TEST(ParseArticleSource, FillerMayStartAndEndBlank) {
  std::vector<std::string> errors;
  const ArticleSource source = ParseArticleSource("0044-sep.txt", "@filler 44 46\n\nx\n\n", errors);
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(source.filler);
  EXPECT_EQ(source.lines.size(), 3u);
}

// A file without a directive is an article of all its lines, placed after the file before it;
// its lines are checked as any others, by the line of the file they are on.
TEST(ParseArticleSource, FileWithoutDirectiveFollowsTheOneBefore) {
  std::vector<std::string> errors;
  std::vector<ArticleSource> sources;
  sources.push_back(ParseArticleSource("0001-a.txt", "@filler 1 2\nx\ny\n", errors));
  sources.push_back(ParseArticleSource("b.txt", "\nHello\n\n", errors));
  sources.push_back(ParseArticleSource("c.txt", "World", errors));
  ASSERT_TRUE(errors.empty()) << errors.front();
  PlaceArticles(sources);
  CheckArticleCoverage(sources, errors);
  EXPECT_TRUE(errors.empty());
  // b.txt holds three lines, blank ones included, so after a filler that ends at 2 it takes 3 to
  // 5, and c.txt takes 6.
  EXPECT_EQ(sources[1].first_line, 3);
  EXPECT_EQ(sources[1].last_line, 5);
  EXPECT_EQ(sources[2].first_line, 6);
  EXPECT_EQ(sources[2].last_line, 6);
  EXPECT_EQ(AssembleArticleFile(sources), "x\r\ny\r\n\r\nHello\r\n\r\nWorld\r\n");

  // The fault names no VORTZINE.DAT line, as nothing in this file says where it will be placed.
  ParseArticleSource("d.txt", "ok\n\xE2\x82\xAC\n", errors);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(
      errors[0],
      "d.txt:2: character € (U+20AC) at column 1 has no printable code page 437 byte (use EUR)");
}

// Builds a source as if it had been parsed, both ends of the range included. The text of a line is
// its number, so an assembled file shows which line went where.
ArticleSource Range(const char* name, int first, int last) {
  ArticleSource s;
  s.name = name;
  s.first_line = first;
  s.last_line = last;
  for (int i = first; i <= last; ++i) s.lines.push_back("line " + std::to_string(i));
  return s;
}

TEST(CheckArticleCoverage, AcceptsContiguousRangesInAnyOrderAndAssemblesCrLf) {
  std::vector<ArticleSource> sources = {Range("c", 4, 4), Range("a", 1, 2), Range("b", 3, 3)};
  std::vector<std::string> errors;
  CheckArticleCoverage(sources, errors);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(AssembleArticleFile(sources), "line 1\r\nline 2\r\nline 3\r\nline 4\r\n");
}

TEST(CheckArticleCoverage, ReportsGapsOverlapsAndAMissingStart) {
  struct Case {
    const char* case_name;
    std::vector<ArticleSource> sources;
    const char* message_part;
  };
  const Case cases[] = {
      {"gap", {Range("a", 1, 2), Range("b", 4, 5)}, "b:1: lines 3-3 are in no source file"},
      {"overlap", {Range("a", 1, 3), Range("b", 3, 5)}, "b:1: range 3-5 overlaps a (up to line 3)"},
      {"starts late", {Range("a", 2, 3)}, "a:1: lines 1-1 are in no source file"},
      {"nothing", {}, "no article sources given"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.case_name);
    std::vector<ArticleSource> sources = c.sources;
    std::vector<std::string> errors;
    CheckArticleCoverage(sources, errors);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(c.message_part), std::string::npos) << errors[0];
  }
}

}  // namespace
}  // namespace vz
