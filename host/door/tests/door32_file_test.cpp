/*
 * Checks the DOOR32.SYS reader from text to file: the values it keeps, the limit on the time left,
 * the fault reported for a bad line, and how the file is found on disk. Most tests start from the
 * valid eleven-line file that DropText builds and change a single line, so a failure points at
 * that line's rule. ParseDoor32 reports a line and a reason; ReadDoor32 puts the path in front of
 * them.
 */
#include "host/door/door32_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "testing/test_files.h"

namespace vz {
namespace {

// A drop file as a BBS writes it, with one line changed where a test asks.
std::string DropText(int line = 0, const std::string& value = "", const char* end = "\r\n") {
  std::vector<std::string> lines = {
      "2", "3", "38400", "Lantern BBS 2.10", "17", "Ada Q", "Quill", "30", "42", "1", "4"};
  if (line > 0) lines[line - 1] = value;
  std::string text;
  for (const std::string& l : lines) text += l + end;
  return text;
}

TEST(Door32FileTest, ReadsWhatTheDoorUses) {
  Door32Fault fault;
  const auto drop = ParseDoor32(DropText(), &fault);
  ASSERT_TRUE(drop) << fault.what;
  EXPECT_EQ(drop->comm_type, CommType::kTelnet);
  EXPECT_EQ(drop->comm_handle, 3);
  EXPECT_EQ(drop->user, "Quill");
  EXPECT_EQ(drop->minutes_left, 42);
  EXPECT_EQ(drop->emulation, 1);
  EXPECT_TRUE(drop->ansi());
  EXPECT_EQ(drop->node, 4);
  // LF line ends, blanks around values and lines after the eleventh change nothing.
  EXPECT_TRUE(ParseDoor32(DropText(0, "", "\n"), nullptr));
  // The fault pointer may be null when the caller does not want the reason.
  EXPECT_TRUE(ParseDoor32(DropText(9, "  42 "), nullptr));
  EXPECT_TRUE(ParseDoor32(DropText() + "extra\r\nlines\r\n", nullptr));
  EXPECT_FALSE(ParseDoor32(DropText(10, "0"), nullptr)->ansi()) << "ASCII";
}

// Any count of minutes is a time, kept to a year: past 153,722,868 minutes the nanoseconds
// would not fit 64 bits, and a BBS's "unlimited" is often larger than an int.
TEST(Door32FileTest, TheTimeLeftIsKeptToAYear) {
  constexpr int64_t kMinute = 60'000'000'000;
  // 525,600 minutes of 60,000,000,000 ns are about 3.15e16 ns, well inside 64 bits.
  constexpr int64_t kYear = int64_t{kMostMinutesLeft} * kMinute;
  const struct {
    std::string minutes;
    int64_t time_left_ns;
  } cases[] = {
      {"0", 0},
      {"1", kMinute},
      {"32767", 32767 * kMinute},
      {"525600", kYear},
      {"525601", kYear},
      {"153722868", kYear},
      {"2147483647", kYear},
      {"2147483648", kYear},
      {"99999999999999999999999999", kYear},
      {"000042", 42 * kMinute},
  };
  // The cases stand on both sides of each edge: the year itself, the largest int, and a number too
  // long for 64 bits. "000042" is decimal 42; read as octal it would be 34.
  for (const auto& c : cases) {
    Door32Fault fault;
    const auto drop = ParseDoor32(DropText(9, c.minutes), &fault);
    ASSERT_TRUE(drop) << c.minutes << ": " << fault.what;
    EXPECT_EQ(drop->TimeLeftNs(), c.time_left_ns) << c.minutes;
  }
}

TEST(Door32FileTest, EachFaultNamesItsLine) {
  const struct {
    int line;
    std::string value;
    std::string what;
  } cases[] = {
      {1, "3", "the comm type is not 0, 1 or 2 ('3')"},
      {1, "telnet", "the comm type is not 0, 1 or 2 ('telnet')"},
      {2, "-1", "the comm handle is not a descriptor number ('-1')"},
      {2, "", "the comm handle is not a descriptor number ('')"},
      {2, std::string("2\0", 2), "the comm handle is not a descriptor number ('2\\x00')"},
      {2, "2", "the comm handle 2 is the door's standard error, never a caller's line"},
      {2, "99999999999", "the comm handle is not a descriptor number ('99999999999')"},
      {9, "lots", "the time left is not a number of minutes ('lots')"},
      {9, "-5", "the time left is not a number of minutes ('-5')"},
      {9, "+5", "the time left is not a number of minutes ('+5')"},
      {9, "4.5", "the time left is not a number of minutes ('4.5')"},
      {9, "", "the time left is not a number of minutes ('')"},
      {9, std::string("42\0", 3), "the time left is not a number of minutes ('42\\x00')"},
      {9, "1\x1b[2J", "the time left is not a number of minutes ('1\\x1b[2J')"},
      {10, "ANSI", "the emulation is not a number ('ANSI')"},
      {11, "4x", "the node is not a number ('4x')"},
  };
  // `line` serves twice: it is the line DropText spoils and the line the fault must name. The
  // values with a NUL are built with an explicit length, as a plain literal would end at the NUL
  // and pass as a valid number. The messages show control bytes as \x00 or \x1b, so they can be
  // printed without acting on a terminal.
  for (const auto& c : cases) {
    Door32Fault fault;
    EXPECT_FALSE(ParseDoor32(DropText(c.line, c.value), &fault)) << c.what;
    EXPECT_EQ(fault.line, static_cast<std::size_t>(c.line)) << c.what;
    EXPECT_EQ(fault.what, c.what);
  }
  Door32Fault fault;
  EXPECT_FALSE(ParseDoor32("2\r\n3\r\n38400\r\n", &fault));
  EXPECT_EQ(fault.line, 4u);
  EXPECT_EQ(fault.what, "the file ends after 3 lines; a DOOR32.SYS has 11");
  EXPECT_FALSE(ParseDoor32("", &fault));
  EXPECT_EQ(fault.line, 1u);
}

// A local caller is on standard input and output whatever the handle says.
TEST(Door32FileTest, ALocalCallersHandleIsNotLookedAt) {
  for (const char* handle : {"0", "1", "2"}) {
    std::string text = DropText(2, handle);
    // The first character of the text is the whole comm type, so this turns telnet (2) into local
    // (0). Handle 2, refused for a telnet caller, then passes.
    text[0] = '0';
    EXPECT_TRUE(ParseDoor32(text, nullptr)) << handle;
  }
}

TEST(Door32FileTest, TheCallersHandleKeepsOnlyPrintableCharacters) {
  // Only the ESC and BEL bytes go; the "[2J" after the ESC is printable and stays as ordinary
  // text.
  const auto drop = ParseDoor32(DropText(7, "Qu\x1b[2Jill\x07"), nullptr);
  ASSERT_TRUE(drop);
  EXPECT_EQ(drop->user, "Qu[2Jill");
}

TEST(Door32FileTest, FoundAsAFileOrInItsNodeDirectoryUnderEitherName) {
  testing::TempDir dir;
  // Binary mode keeps the CR LF ends as written, and the temporary stream is closed at the end of
  // the statement, so the file is complete before it is read.
  std::ofstream(dir.File("door32.sys"), std::ios::binary) << DropText();
  std::string error;
  EXPECT_TRUE(ReadDoor32(dir.File("door32.sys"), &error)) << error;
  // The file on disk is still in lower case here; after the rename below, the same is tried the
  // other way round.
  EXPECT_TRUE(ReadDoor32(dir.File("DOOR32.SYS"), &error)) << error;
  const auto drop = ReadDoor32(dir.path(), &error);
  ASSERT_TRUE(drop) << error;
  EXPECT_EQ(drop->path, dir.File("door32.sys")) << "the file found, for its faults";
  std::filesystem::rename(dir.File("door32.sys"), dir.File("DOOR32.SYS"));
  EXPECT_TRUE(ReadDoor32(dir.path(), &error)) << error;
  EXPECT_TRUE(ReadDoor32(dir.File("door32.sys"), &error)) << error;

  EXPECT_FALSE(ReadDoor32(dir.File("nothing.sys"), &error));
  EXPECT_EQ(error, "cannot read drop file " + dir.File("nothing.sys") + ": no such file");
  std::ofstream(dir.File("DOOR32.SYS"), std::ios::binary) << DropText(9, "soon");
  EXPECT_FALSE(ReadDoor32(dir.path(), &error));
  EXPECT_EQ(error,
            dir.File("DOOR32.SYS") + ":9: the time left is not a number of minutes ('soon')");
  std::filesystem::create_directory(dir.File("sub"));
  // A directory without a drop file is reported under its own name, with the same words as a
  // missing file.
  EXPECT_FALSE(ReadDoor32(dir.File("sub"), &error));
  EXPECT_EQ(error, "cannot read drop file " + dir.File("sub") + ": no such file");
}

}  // namespace
}  // namespace vz
