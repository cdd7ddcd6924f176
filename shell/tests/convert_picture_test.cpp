// --convert-picture through the real program: issue 1's pictures to their .BIN and back byte for
// byte, a faulty source refused on its lines, and every other failure one line.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testing/child_process.h"
#include "testing/test_files.h"

namespace vz {
namespace {

namespace fs = std::filesystem;
using testing::Child;
using testing::ChildSetup;
using testing::ReadFile;
using testing::TempDir;

// An exit code of -1 stands until the child has been waited for.
struct Outcome {
  int exit_code = -1;
  std::string errors;  // what it wrote on standard error
};

// `vortzine --convert-picture IN OUT` started in `dir`.
Outcome Convert(const TempDir& dir, const std::string& in, const std::string& out) {
  ChildSetup setup;
  // Starting the child in the scratch directory lets the tests pass bare file names and expect
  // them unchanged in the messages. The file "errors" lands there too, so no test should use that
  // name.
  setup.directory = dir.path();
  setup.stderr_path = dir.File("errors");
  Child child = Child::Start({VORTZINE_BINARY, "--convert-picture", in, out}, setup);
  Outcome outcome;
  outcome.exit_code = child.Wait(std::chrono::milliseconds(60'000));
  // Read only after the wait, when the child has finished writing.
  outcome.errors = ReadFile(dir.File("errors"));
  return outcome;
}

// Binary mode keeps the bytes as given, and the temporary stream closes at the end of the
// statement, so the file is complete before a child opens it.
void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(ConvertPicture, IssueOnesPicturesGoToTheBuildsBinAndBackByteForByte) {
  for (const char* name : {"intro", "backdrop", "info", "slide1", "slide2", "slide3", "reader"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    const fs::path source =
        fs::path(VZ_SOURCE_DIR) / "issue/pictures" / (std::string(name) + ".txt");
    std::string bin_name = name;
    // The source names are lower case and the build's files upper case: intro becomes INTRO.BIN.
    std::transform(bin_name.begin(), bin_name.end(), bin_name.begin(), ::toupper);
    bin_name += ".BIN";

    const Outcome to_bin = Convert(dir, source.string(), bin_name);
    ASSERT_EQ(to_bin.exit_code, 0) << to_bin.errors;
    EXPECT_EQ(to_bin.errors, "");
    // The same .BIN the build's own step made of the source.
    EXPECT_EQ(ReadFile(dir.File(bin_name)), ReadFile(fs::path(VZ_PICTURES_DIR) / bin_name));

    // The input is now the .BIN just written, so the round trip depends on the first conversion
    // having passed.
    const Outcome back = Convert(dir, bin_name, "again.txt");
    ASSERT_EQ(back.exit_code, 0) << back.errors;
    EXPECT_EQ(ReadFile(dir.File("again.txt")), ReadFile(source));
  }
}

TEST(ConvertPicture, AFaultySourceIsRefusedOnItsLinesAndWritesNothing) {
  TempDir dir;
  std::ifstream in(fs::path(VZ_SOURCE_DIR) / "issue/pictures/intro.txt");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 84u);
  lines[8] = "\x01" + lines[8];  // a control code among the glyphs of row 2
  lines[63][11] = '8';           // a blinking background on row 5
  std::string text;
  // getline dropped the line ends, so they are put back.
  for (const std::string& line : lines) text += line + "\n";
  Write(dir.File("bad.txt"), text);

  const Outcome o = Convert(dir, "bad.txt", "BAD.BIN");
  EXPECT_EQ(o.exit_code, 2);
  EXPECT_EQ(o.errors,
            "bad.txt:9: column 1 has no printable code page 437 glyph\n"
            "bad.txt:64: column 12 is not a background 0-7\n");
  EXPECT_FALSE(fs::exists(dir.File("BAD.BIN")));
}

TEST(ConvertPicture, EveryOtherFailureIsOneLine) {
  TempDir dir;
  Write(dir.File("PIC.BIN"), "not a picture");
  // The link gives one file two names of different kinds, so writing pic.txt from PIC.BIN has to
  // be caught by the file itself, not by comparing names.
  fs::create_symlink("PIC.BIN", dir.File("pic.txt"));
  // A sound source, so that its case fails on the output folder and not on the input.
  fs::copy_file(fs::path(VZ_SOURCE_DIR) / "issue/pictures/intro.txt", dir.File("good.txt"));
  const struct {
    const char* in;
    const char* out;
    const char* message;
  } cases[] = {
      {"missing.txt", "OUT.BIN", "vortzine: cannot read missing.txt\n"},
      {"missing.BIN", "out.txt", "vortzine: cannot read missing.BIN\n"},
      {"good.txt", "no-such-folder/OUT.BIN",
       "vortzine: cannot write no-such-folder/OUT.BIN: No such file or directory\n"},
      {"PIC.BIN", "pic.txt", "vortzine: --convert-picture would write over its input PIC.BIN\n"},
      {"PIC.BIN", "PIC.BIN", "vortzine: --convert-picture would write over its input PIC.BIN\n"},
      {"PIC.png", "out.txt",
       "vortzine: --convert-picture reads a .BIN or a picture source (.txt), not PIC.png\n"},
      {"pic.txt", "out.TXT",
       "vortzine: --convert-picture makes a .BIN of a source or a source of a .BIN: pic.txt and "
       "out.TXT are of one kind\n"},
      {"PIC.BIN", "out.txt", "PIC.BIN: no SAUCE record\n"},
  };
  // The cases also fix the order of the checks: PIC.png is refused for its kind though no such
  // file exists, and PIC.BIN onto itself is reported as overwriting, not as two files of one kind.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in + std::string(" ") + c.out);
    const Outcome o = Convert(dir, c.in, c.out);
    EXPECT_EQ(o.exit_code, 2);
    EXPECT_EQ(o.errors, c.message);
  }
  // After all the cases, including the two aimed at it, the input still holds its first bytes.
  EXPECT_EQ(ReadFile(dir.File("PIC.BIN")), "not a picture");
}

}  // namespace
}  // namespace vz
