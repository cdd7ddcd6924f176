// The scan that measures issue.toml before it is parsed: what nests and what only looks like it
// (brackets and dots in strings and comments), and the line each limit is passed on.
#include "issue_folder/toml_limits.h"

#include <gtest/gtest.h>

#include <string>

namespace vz {
namespace {

// Checks CheckTomlLimits against texts at, just past and well clear of its limits on key parts,
// header parts, nesting and size. Two small builders repeat or dot-join fragments, so each row of
// the table shows its depth as a number. One loop then runs the rows and compares the fault's line
// and message, or expects no fault.
std::string Times(const std::string& text, int n) {
  std::string out;
  for (int k = 0; k < n; ++k) out += text;
  return out;
}
// Puts parts - 1 dots between the copies, so Chain("a", 3) gives "a.a.a"; a count below 1 still
// yields one part.
std::string Chain(const std::string& part, int parts) {
  std::string chain = part;
  for (int k = 1; k < parts; ++k) chain += "." + part;
  return chain;
}

// Lines count from 1, which leaves 0 free to mean that no fault is expected; the message is then
// not compared.
struct TomlText {
  std::string name;
  std::string text;
  int line = 0;  // of the fault; 0: within every limit
  std::string message;
};

TEST(TomlLimits, EachTextIsMeasuredAsTheParserNestsIt) {
  const std::string kKey33 = "the dotted key has 33 parts; a key has at most 32 (a.b.c has 3)";
  const std::string kHeader33 =
      "the table header has 33 parts; a table's name has at most 32 ([section.entry] has 2)";
  // The scan stops at the first bracket past the limit, so this reads 33 however much deeper a
  // text goes. Key and header chains are counted to their end before the comparison.
  const std::string kNest33 =
      "arrays and inline tables nest 33 deep here; issue.toml nests them at most 32 deep";
  const TomlText texts[] = {
      {"a key at the limit", Chain("a", 32) + " = 1\n", 0, ""},
      {"a key past it", std::string("x = 1\n") + Chain("a", 33) + " = 1\n", 2, kKey33},
      {"quoted parts with blanks",
       Chain("\"a.b\" ", 16) + std::string(".") + Chain(" 'c' ", 17) + " = 1\n", 1, kKey33},
      {"a header at the limit", std::string("[") + Chain("a", 32) + "]\n", 0, ""},
      {"a header past it", std::string("\n[") + Chain("a", 33) + "]\n", 2, kHeader33},
      {"an array of tables past it", std::string("[[") + Chain("a", 33) + "]]\n", 1, kHeader33},
      {"a key inside an inline table", std::string("x = {") + Chain("a", 33) + " = 1}\n", 1,
       kKey33},
      {"arrays at the limit", std::string("x = ") + Times("[", 32) + Times("]", 32) + "\n", 0, ""},
      {"arrays past it over lines", std::string("x = [\n") + Times("[\n", 32) + "]\n", 33, kNest33},
      {"inline tables past it",
       std::string("x = ") + Times("{a = ", 33) + std::string("1") + Times("}", 33), 1, kNest33},
      {"arrays that close again", Times("x = " + Times("[", 20) + "1" + Times("]", 20) + "\n", 100),
       0, ""},
      {"brackets in strings",
       std::string("x = \"") + Times("[{", 40) + std::string("\"\ny = '") + Times("[", 40) + "'\n",
       0, ""},
      {"dots in strings", std::string("x = \"") + Chain("a", 40) + "\"\n", 0, ""},
      {"an escaped quote", std::string("x = \"\\\"") + Times("[", 40) + "\"\n", 0, ""},
      {"brackets in a comment",
       std::string("# ") + Times("[", 40) + std::string("\nx = 1 # ") + Chain("a", 40) + "\n", 0,
       ""},
      {"a multi-line string's lines",
       std::string("x = \"\"\"\n") + Times("[\n", 40) + std::string("\"\"\"\"\"\n") +
           Chain("a", 33) + " = 1\n",
       43, kKey33},
      {"a multi-line literal string", std::string("x = '''\n") + Times("{", 40) + "\n'''\n", 0, ""},
      {"numbers and dates", "x = [1.5, 2e3, 1979-05-27T07:32:00.999-07:00, +inf]\n", 0, ""},
      {"an unfinished string",
       std::string("x = \"") + Times("[", 40) + std::string("\n") + Chain("a", 33) + " = 1\n", 2,
       kKey33},
  };
  for (const TomlText& t : texts) {
    SCOPED_TRACE(t.name);
    const std::optional<TomlLimitFault> fault = CheckTomlLimits(t.text);
    if (t.line == 0) {
      // The streamed part is evaluated only when the expectation fails, that is, when fault holds
      // a value to dereference.
      EXPECT_FALSE(fault) << fault->line << ": " << fault->message;
      continue;
    }
    // Leaves the whole test, skipping the remaining rows, because the lines below dereference
    // fault.
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->line, t.line);
    EXPECT_EQ(fault->message, t.message);
  }
}

TEST(TomlLimits, AFileOverOneMegabyteIsRefusedOnItsFirstLine) {
  EXPECT_FALSE(CheckTomlLimits(std::string(kMaxTomlBytes, '\n')));
  const std::optional<TomlLimitFault> fault = CheckTomlLimits(std::string(kMaxTomlBytes + 1, '\n'));
  ASSERT_TRUE(fault);
  EXPECT_EQ(fault->line, 1);
  EXPECT_EQ(fault->message, "the file is 1048577 bytes; issue.toml holds at most 1048576 (1 MB)");
}

}  // namespace
}  // namespace vz
