#include "formats/article_sources.h"

#include <gtest/gtest.h>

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
    {"not in code page 437", "0007-a.txt", "@filler 7 7\nab€\n",
     "0007-a.txt:2: character U+20AC at column 3 has no printable code page 437 byte"},
    {"tab", "0001-a.txt", "@filler 1 1\na\tb\n", "character U+0009 at column 2"},
    {"carriage return", "0001-a.txt", "@filler 1 1\nab\r\n", "character U+000D at column 3"},
    {"control glyph", "0001-a.txt", "@filler 1 1\n☺\n", "character U+263A at column 1"},
    {"broken UTF-8", "0001-a.txt", "@filler 1 1\na\xC3\n", "malformed UTF-8 at column 2"},
    // An overlong 'A' and an encoded surrogate are no characters at all.
    {"overlong form", "0001-a.txt", "@filler 1 1\na\xC1\x81\n", "malformed UTF-8 at column 2"},
    {"surrogate", "0001-a.txt", "@filler 1 1\nab\xED\xA0\x80\n", "malformed UTF-8 at column 3"},
};

TEST(ParseArticleSource, ReportsEveryFaultWithFileAndLine) {
  for (const BadSource& bad : kBadSources) {
    SCOPED_TRACE(bad.case_name);
    std::vector<std::string> errors;
    ParseArticleSource(bad.file_name, bad.text, errors);
    ASSERT_FALSE(errors.empty());
    bool found = false;
    for (const std::string& e : errors)
      found = found || e.find(bad.message_part) != std::string::npos;
    EXPECT_TRUE(found) << errors.front();
  }
}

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
  EXPECT_EQ(sources[1].first_line, 3);
  EXPECT_EQ(sources[1].last_line, 5);
  EXPECT_EQ(sources[2].first_line, 6);
  EXPECT_EQ(sources[2].last_line, 6);
  EXPECT_EQ(AssembleArticleFile(sources), "x\r\ny\r\n\r\nHello\r\n\r\nWorld\r\n");

  ParseArticleSource("d.txt", "ok\n\xE2\x82\xAC\n", errors);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "d.txt:2: character U+20AC at column 1 has no printable code page 437 byte");
}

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
