// The built VORTZINE.DAT as the article viewer reads it: code page 437 text with CR LF
// line ends, at most 79 columns, every article in its place.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "testing/test_files.h"

namespace {

// Both ends are inclusive and count lines from 1, so {21, 43} covers 23 lines. The title only
// labels a failure through SCOPED_TRACE; it is not compared with the text in the file.
struct ArticleRange {
  int first = 0;
  int last = 0;
  const char* title = "";
};

// The ranges the section menus open, in file order.
constexpr ArticleRange kArticles[] = {
    {21, 43, "Who are the Velvet Static Crew"},
    {45, 63, "When did it all start?"},
    {65, 94, "Becoming a Programmer/Artists"},
    {96, 137, "Roundwell! 1995 Version v4.1 Information"},
    {138, 176, "LanternBBS Source Modifications"},
    {177, 222, "Sabotage BBS Software"},
    {224, 266, "GorseList v2.2"},
    {268, 294, "FX Fighter!"},
    {321, 406, "The Twisted Story Behind D/Rk Technologies"},
    {417, 499, "Review: Damage #1"},
    {501, 564, "A Few Words from Grayfern"},
    {566, 682, "Review: Legend Pack 01"},
    {684, 740, "Review: Ledgerline v1.o"},
    {742, 853, "Review: Mop Pack 02"},
    {855, 864, "Boards Rated Highly by Velvet Static"},
    {865, 907, "Sysops Changing from LanternBBS to PCBoard"},
    {908, 947, "Reviews of"},
};

class VortzineDat : public ::testing::Test {
 protected:
  // Splits the file at each CR LF before every test. "A\r\nB\r\n" gives two lines, not three,
  // because the loop stops once start reaches the end of the bytes. A failed ASSERT here keeps the
  // test body from running on an empty file.
  void SetUp() override {
    bytes_ = vz::testing::ReadFile(VORTZINE_DAT_PATH);
    ASSERT_FALSE(bytes_.empty()) << VORTZINE_DAT_PATH << " is missing or empty";
    size_t start = 0;
    while (start < bytes_.size()) {
      const size_t end = bytes_.find("\r\n", start);
      // A tail without CR LF is still kept as a line, so the length and range checks see it too.
      if (end == std::string::npos) {
        lines_.push_back(bytes_.substr(start));
        break;
      }
      lines_.push_back(bytes_.substr(start, end - start));
      start = end + 2;
    }
  }

  // 1-based, as the viewer counts.
  const std::string& Line(int number) const { return lines_.at(static_cast<size_t>(number - 1)); }

  // An empty line is blank too, since the search then finds nothing. Only spaces count: a line
  // holding a tab is not blank.
  static bool IsBlank(const std::string& line) {
    return line.find_first_not_of(' ') == std::string::npos;
  }

  std::string bytes_;
  std::vector<std::string> lines_;
};

TEST_F(VortzineDat, HoldsOnlyPrintableBytesAndCrLfLineEnds) {
  for (size_t i = 0; i < bytes_.size(); ++i) {
    // Where char is signed, code page 437 bytes from 128 up would be negative and fail the check
    // against 32 below.
    const auto byte = static_cast<uint8_t>(bytes_[i]);
    ASSERT_NE(byte, 26) << "an end-of-file mark at byte " << i << " would cut the text short";
    if (byte == '\r') {
      ASSERT_TRUE(i + 1 < bytes_.size() && bytes_[i + 1] == '\n') << "lone CR at byte " << i;
    } else if (byte == '\n') {
      ASSERT_TRUE(i > 0 && bytes_[i - 1] == '\r') << "LF without CR at byte " << i;
    } else {
      ASSERT_GE(byte, 32) << "control byte " << int{byte} << " at byte " << i;
    }
  }
  EXPECT_TRUE(bytes_.ends_with("\r\n")) << "the last line has no CR LF";
}

TEST_F(VortzineDat, EveryLineFitsTheViewer) {
  for (size_t i = 0; i < lines_.size(); ++i) {
    // One byte is one column in code page 437, and the CR LF was already removed by SetUp.
    EXPECT_LE(lines_[i].size(), 79u) << "line " << i + 1 << " would be cut by the viewer";
  }
}

TEST_F(VortzineDat, EveryArticleFillsItsRangeExactly) {
  for (const ArticleRange& article : kArticles) {
    SCOPED_TRACE(article.title);
    // Must come before the Line calls, whose at() throws past the end.
    ASSERT_GE(lines_.size(), static_cast<size_t>(article.last)) << "the file ends too early";
    EXPECT_FALSE(IsBlank(Line(article.first))) << "line " << article.first << " is blank";
    EXPECT_FALSE(IsBlank(Line(article.last))) << "line " << article.last << " is blank";
  }
}

// The lines around an article that belong to no article are blank or pure ornament (no
// letters or digits), so an article that slipped by one line shows here as text.
TEST_F(VortzineDat, ArticlesAreFramedByBlankOrOrnamentLines) {
  auto in_article = [](int line) {
    for (const ArticleRange& article : kArticles) {
      if (line >= article.first && line <= article.last) return true;
    }
    return false;
  };
  auto is_ornament = [](const std::string& line) {
    for (char c : line) {
      const auto byte = static_cast<uint8_t>(c);
      // Bytes from 128 up all pass as ornament, accented letters included; isalnum sees only
      // ASCII.
      if (byte < 128 && std::isalnum(byte)) return false;
    }
    return true;
  };
  for (const ArticleRange& article : kArticles) {
    SCOPED_TRACE(article.title);
    for (int neighbour : {article.first - 1, article.last + 1}) {
      // Articles may touch: 137 is followed by 138, which opens the next one and is skipped. The
      // lowest first is 21, so a neighbour never drops to 0, which Line cannot take.
      if (in_article(neighbour) || neighbour > static_cast<int>(lines_.size())) continue;
      EXPECT_TRUE(is_ornament(Line(neighbour))) << "line " << neighbour << ": " << Line(neighbour);
    }
  }
}

}  // namespace
