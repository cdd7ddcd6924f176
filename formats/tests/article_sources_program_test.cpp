// The article checks as an editor meets them, through the program: the sample issue's articles
// saved with CR LF make the same VORTZINE.DAT, and a line of pasted text is told in full.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "testing/child_process.h"
#include "testing/test_files.h"

namespace vz {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempDir;

// The program's exit code for these arguments; what it printed on standard error in `err`.
int RunProgram(std::vector<std::string> args, const TempDir& scratch, std::string& err) {
  args.insert(args.begin(), VORTZINE_BINARY);
  testing::ChildSetup setup;
  setup.stderr_path = scratch.File("err.txt");
  const int code = testing::Child::Start(args, setup).Wait(std::chrono::minutes(2));
  err = ReadFile(setup.stderr_path);
  return code;
}

void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A copy of the sample issue with every article saved as a DOS editor saves it.
std::string SampleIssueWithCrLf(const TempDir& scratch) {
  const std::string dir = scratch.File("crlf");
  fs::copy(std::string(VZ_SOURCE_DIR) + "/examples/issue0", dir, fs::copy_options::recursive);
  for (const fs::directory_entry& entry : fs::directory_iterator(dir + "/articles")) {
    std::string crlf;
    for (const char c : ReadFile(entry.path())) crlf += c == '\n' ? "\r\n" : std::string(1, c);
    Write(entry.path(), crlf);
  }
  return dir;
}

TEST(ArticleSourcesProgram, CrLfArticlesMakeTheSameVortzineDat) {
  TempDir scratch;
  const std::string crlf = SampleIssueWithCrLf(scratch);
  const std::string lf = std::string(VZ_SOURCE_DIR) + "/examples/issue0";
  std::string err;
  for (const auto& [folder, site] : {std::pair{lf, "lf-site"}, std::pair{crlf, "crlf-site"}}) {
    ASSERT_EQ(RunProgram({"--issue", folder, "--export-issue", scratch.File(site)}, scratch, err),
              0)
        << err;
  }
  const std::string dat = ReadFile(scratch.File("lf-site/VORTZINE.DAT"));
  EXPECT_FALSE(dat.empty());
  EXPECT_EQ(ReadFile(scratch.File("crlf-site/VORTZINE.DAT")), dat);
}

TEST(ArticleSourcesProgram, PastedTextIsToldInOneFaultAndItsWidthToo) {
  TempDir scratch;
  const std::string dir = SampleIssueWithCrLf(scratch);
  const fs::path article = fs::path(dir) / "articles/01-welcome.txt";
  std::string text = ReadFile(article);
  const std::string line = "  engine, made the way you would make your own: a folder with one file";
  const std::size_t at = text.find(line);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, line.size(),
               "  \xE2\x80\x9C"
               "engine\xE2\x80\x9D \xE2\x80\x94 made the way you would make your "
               "own\xE2\x80\xA6 a folder, with\x1B[2J one file \xE2\x80\x94");
  Write(article, text);
  std::string err;
  EXPECT_EQ(RunProgram({"--check-issue", dir}, scratch, err), 2);
  const std::string where = dir + "/articles/01-welcome.txt:6: ";
  EXPECT_EQ(err, where +
                     "characters with no printable code page 437 byte: “ (U+201C) at column 3 "
                     "(use \"); ” (U+201D) at column 10 (use \"); — (U+2014) at columns 12 and "
                     "80 (use -); … (U+2026) at column 50 (use ...); U+001B (control "
                     "character) at column 66\n" +
                     where + "line is 80 characters wide, at most 79 fit\n");
}

}  // namespace
}  // namespace vz
