/*
 * Builds drop files as text, changes one line at a time and checks the parsed fields or the exact
 * error. The first tests hand the text straight to ParseDoor32; the last writes it to a temporary
 * directory and goes through ReadDoor32, which adds the search for the file and puts its path
 * before the parser's message.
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
  // Lines count from 1, as in the error messages, so DropText(9, "lots") replaces "42"; 0 leaves
  // the text as it is.
  if (line > 0) lines[line - 1] = value;
  std::string text;
  for (const std::string& l : lines) text += l + end;
  return text;
}

TEST(Door32FileTest, ReadsWhatTheDoorUses) {
  std::string error;
  const auto drop = ParseDoor32(DropText(), &error);
  ASSERT_TRUE(drop) << error;
  EXPECT_EQ(drop->comm_type, CommType::kTelnet);
  EXPECT_EQ(drop->comm_handle, 3);
  EXPECT_EQ(drop->user, "Quill");
  EXPECT_EQ(drop->minutes_left, 42);
  EXPECT_EQ(drop->emulation, 1);
  EXPECT_TRUE(drop->ansi());
  EXPECT_EQ(drop->node, 4);
  // LF line ends, blanks around values and lines after the eleventh change nothing.
  EXPECT_TRUE(ParseDoor32(DropText(0, "", "\n"), nullptr));
  EXPECT_TRUE(ParseDoor32(DropText(9, "  42 "), nullptr));
  EXPECT_TRUE(ParseDoor32(DropText() + "extra\r\nlines\r\n", nullptr));
  EXPECT_FALSE(ParseDoor32(DropText(10, "0"), nullptr)->ansi()) << "ASCII";
}

// Each row spoils one line of a valid file, so the message must come from that line alone, with
// the refused value quoted in it, even when it is empty.
TEST(Door32FileTest, EachFaultNamesItsLine) {
  const struct {
    int line;
    std::string value;
    std::string error;
  } cases[] = {
      {1, "3", "line 1: the comm type is not 0, 1 or 2 ('3')"},
      {1, "telnet", "line 1: the comm type is not 0, 1 or 2 ('telnet')"},
      {2, "-1", "line 2: the comm handle is not a descriptor number ('-1')"},
      {2, "", "line 2: the comm handle is not a descriptor number ('')"},
      {9, "lots", "line 9: the time left is not a number of minutes ('lots')"},
      {10, "ANSI", "line 10: the emulation is not a number ('ANSI')"},
      {11, "4x", "line 11: the node is not a number ('4x')"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseDoor32(DropText(c.line, c.value), &error)) << c.line;
    EXPECT_EQ(error, c.error);
  }
  std::string error;
  // Too few lines is reported as a count, before any single value is blamed: the three lines here
  // are valid in themselves.
  EXPECT_FALSE(ParseDoor32("2\r\n3\r\n38400\r\n", &error));
  EXPECT_EQ(error, "it has 3 lines, a DOOR32.SYS has 11");
  EXPECT_FALSE(ParseDoor32("", &error));
}

TEST(Door32FileTest, TheCallersHandleKeepsOnlyPrintableCharacters) {
  // Only the ESC and BEL bytes go. The "[2J" after ESC is printable and stays, but without ESC it
  // no longer clears a screen.
  const auto drop = ParseDoor32(DropText(7, "Qu\x1b[2Jill\x07"), nullptr);
  ASSERT_TRUE(drop);
  EXPECT_EQ(drop->user, "Qu[2Jill");
}

TEST(Door32FileTest, FoundAsAFileOrInItsNodeDirectoryUnderEitherName) {
  testing::TempDir dir;
  std::ofstream(dir.File("door32.sys"), std::ios::binary) << DropText();
  std::string error;
  EXPECT_TRUE(ReadDoor32(dir.File("door32.sys"), &error)) << error;
  // The file on disk is still in lower case; asking for the upper-case name must find it, and
  // after the rename below the reverse must hold.
  EXPECT_TRUE(ReadDoor32(dir.File("DOOR32.SYS"), &error)) << error;
  EXPECT_TRUE(ReadDoor32(dir.path(), &error)) << error;
  std::filesystem::rename(dir.File("door32.sys"), dir.File("DOOR32.SYS"));
  EXPECT_TRUE(ReadDoor32(dir.path(), &error)) << error;
  EXPECT_TRUE(ReadDoor32(dir.File("door32.sys"), &error)) << error;

  EXPECT_FALSE(ReadDoor32(dir.File("nothing.sys"), &error));
  EXPECT_EQ(error, "cannot read drop file " + dir.File("nothing.sys") + ": no such file");
  // The rename left the file under its upper-case name, so this overwrites it, and the error must
  // name the file found, not the directory that was asked for.
  std::ofstream(dir.File("DOOR32.SYS"), std::ios::binary) << DropText(9, "soon");
  EXPECT_FALSE(ReadDoor32(dir.path(), &error));
  EXPECT_EQ(error, "drop file " + dir.File("DOOR32.SYS") +
                       ": line 9: the time left is not a number of minutes ('soon')");
  // An empty directory has neither name in it, and the error then gives the directory's own path.
  std::filesystem::create_directory(dir.File("sub"));
  EXPECT_FALSE(ReadDoor32(dir.File("sub"), &error));
  EXPECT_EQ(error, "cannot read drop file " + dir.File("sub") + ": no such file");
}

}  // namespace
}  // namespace vz
