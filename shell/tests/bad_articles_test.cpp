// The whole magazine with a damaged, odd or vanishing VORTZINE.DAT: each case either shows what
// the file's lines give, or ends with the missing-file message or the run-time's I/O error.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "shell/tests/session.h"

namespace vz {
namespace {

using testing::Session;
using testing::SessionFiles;
using testing::TempDir;

namespace fs = std::filesystem;

// Section 2, item 1: the article of lines 21-43.
constexpr const char* kOpenFirstArticle = "space right enter enter";
constexpr const char* kNotFound = "Fatal Error: Vortzine.dat NOT FOUND! Cannot Continue";

std::string IssueArticles() {
  std::ifstream in(std::string(VZ_ISSUE_DIR) + "/VORTZINE.DAT", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Twenty filler lines, so that what follows is the article's first line, 21.
std::string Before21() {
  std::string text;
  for (int i = 1; i <= 20; ++i) text += "filler " + std::to_string(i) + "\r\n";
  return text;
}

std::string Padded(const std::string& text) {
  std::string row = text;
  row.resize(80, ' ');
  return row;
}

// The row of the screen that begins with `text`, or 0.
int RowStartingWith(Session& s, const std::string& text) {
  for (int row = 1; row <= s.pc().ConsoleRows(); ++row) {
    if (s.Row(row, 1, static_cast<int>(text.size())) == text) return row;
  }
  return 0;
}

// The file makes some article to read: the program runs on, shows the status and these rows.
TEST(BadArticleFile, OddContentShowsWhatItsLinesGive) {
  std::string with_nul = Before21() + std::string("a\0b", 3) + "\r\n" + "next\r\n";
  std::string random(4096, '\0');
  std::mt19937 generator(1995);
  for (char& c : random) c = static_cast<char>(generator());
  std::string lf_only;
  for (int i = 1; i <= 60; ++i) lf_only += "line " + std::to_string(i) + "\n";
  const struct Case {
    const char* what;
    std::string file;
    const char* percent;
    std::vector<std::string> rows;  // rows 12 on; the rest of the text rows blank
  } cases[] = {
      // Every line is empty past the end of the file: one empty entry.
      {"an empty file", "", "0%  ", {}},
      {"a NUL byte is one more character",
       with_nul,
       "0%  ",
       {Padded(std::string("a\0b", 3)), Padded("next")}},
      {"a 1 MB line keeps its first 79 characters",
       Before21() + std::string(1 << 20, 'x') + "\r\nnext\r\n",
       "0%  ",
       {Padded(std::string(79, 'x')), Padded("next")}},
      {"a 1 MB line is skipped whole",
       std::string(1 << 20, 'y') + "\r\n" + Before21() + "line 22\r\n",
       "0%  ",
       {Padded("filler 20"), Padded("line 22")}},
      // A lone line feed does not end a line: the whole file is line 1, line 21 is past its end.
      {"line feeds only: one line", lf_only, "0%  ", {}},
      // Inside an entry the line feed is a console control: the rest goes down a row.
      {"a lone line feed inside an article line",
       Before21() + "abc\ndef\r\n",
       "0%  ",
       {Padded("abc"), "   def" + std::string(74, ' ')}},
      {"random bytes", random, nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SessionFiles files;
    files.prepare = [&](const TempDir& dir) {
      std::ofstream(dir.File("VORTZINE.DAT"), std::ios::binary | std::ios::trunc) << c.file;
    };
    Session s(kOpenFirstArticle, files);
    EXPECT_FALSE(s.ended());
    EXPECT_EQ(s.starved_ms(), 0);
    const std::string percent = s.Row(10, 15, 18);
    if (c.percent) {
      EXPECT_EQ(percent, c.percent);
    } else {
      EXPECT_NE(percent.find('%'), std::string::npos) << percent;
    }
    if (!c.percent) continue;
    for (int k = 0; k < kViewerRows; ++k) {
      const std::string expected =
          static_cast<std::size_t>(k) < c.rows.size() ? c.rows[k] : std::string(80, ' ');
      EXPECT_EQ(s.Row(12 + k), expected) << "row " << 12 + k;
    }
  }
}

TEST(BadArticleFile, CarriageReturnsAloneEndLinesAsWell) {
  std::string cr_only;
  for (const char c : IssueArticles()) {
    if (c != '\n') cr_only += c;
  }
  SessionFiles files;
  files.articles_text = cr_only;
  Session s(kOpenFirstArticle + std::string(" down down"), files);
  Session issue(kOpenFirstArticle + std::string(" down down"));
  ASSERT_FALSE(s.ended());
  for (int row = 10; row <= 24; ++row) EXPECT_EQ(s.Row(row), issue.Row(row)) << "row " << row;
}

// The file cannot be opened: the first article ends the program with the message, music off.
TEST(BadArticleFile, WhatCannotBeOpenedEndsWithTheMissingFileMessage) {
  const struct Case {
    const char* what;
    std::function<void(const TempDir&)> make;
  } cases[] = {
      {"missing", [](const TempDir&) {}},
      {"a directory", [](const TempDir& d) { fs::create_directory(d.File("VORTZINE.DAT")); }},
      {"a dangling link",
       [](const TempDir& d) { fs::create_symlink(d.File("gone"), d.File("VORTZINE.DAT")); }},
      {"a link to itself",
       [](const TempDir& d) { fs::create_symlink("VORTZINE.DAT", d.File("VORTZINE.DAT")); }},
      // A pipe with no writer would hold the open for ever; it is no file to read.
      {"a pipe",
       [](const TempDir& d) { ASSERT_EQ(::mkfifo(d.File("VORTZINE.DAT").c_str(), 0600), 0); }},
      // A device that never ends would hold the reader in its first line for ever.
      {"an endless device",
       [](const TempDir& d) { fs::create_symlink("/dev/zero", d.File("VORTZINE.DAT")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SessionFiles files;
    files.articles = false;
    files.prepare = c.make;
    Session s(kOpenFirstArticle, files);
    ASSERT_TRUE(s.ended());
    EXPECT_EQ(s.exit_code(), 0);
    EXPECT_EQ(s.Row(1, 1, 52), kNotFound);
    EXPECT_EQ(s.Row(2), std::string(80, ' '));
    EXPECT_FALSE(s.playing_at_end());
  }
}

TEST(BadArticleFile, AFileWithoutReadPermissionEndsWithTheMissingFileMessage) {
  // The superuser reads a file whatever its permissions say (tests run as root in CI); the
  // test unreadable_articles runs the real program as nobody for this case.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads files without read permission";
  SessionFiles files;
  files.prepare = [](const TempDir& d) {
    fs::permissions(d.File("VORTZINE.DAT"), fs::perms::none);
  };
  Session s(kOpenFirstArticle, files);
  ASSERT_TRUE(s.ended());
  EXPECT_EQ(s.exit_code(), 0);
  EXPECT_EQ(s.Row(1, 1, 52), kNotFound);
}

TEST(BadArticleFile, RemovedWhileTheMagazineRunsTheNextArticleEndsIt) {
  // The file is opened afresh for each article: once the first is shown, the file goes.
  SessionFiles files;
  bool removed = false;
  files.on_key_request = [&](Machine& pc, const TempDir& dir) {
    if (!removed && pc.CharAt(17, 10) == '%') removed = fs::remove(dir.File("VORTZINE.DAT"));
  };
  Session s(kOpenFirstArticle + std::string(" down esc down enter"), files);
  EXPECT_TRUE(removed);
  ASSERT_TRUE(s.ended());
  EXPECT_EQ(s.exit_code(), 0);
  EXPECT_EQ(s.Row(1, 1, 52), kNotFound);
  EXPECT_FALSE(s.playing_at_end());
}

TEST(BadArticleFile, AReadErrorAfterTheOpenEndsWithTheRunTimeErrorAndItsNumber) {
  // Reading this process's memory at address 0 fails with EIO: a file that opens and cannot be
  // read.
  SessionFiles files;
  files.articles = false;
  files.prepare = [](const TempDir& d) {
    fs::create_symlink("/proc/self/mem", d.File("VORTZINE.DAT"));
  };
  Session s(kOpenFirstArticle, files);
  ASSERT_TRUE(s.ended());
  EXPECT_EQ(s.exit_code(), 100);
  EXPECT_NE(RowStartingWith(s, "Runtime error 100 at 0001:02A7."), 0);
  EXPECT_FALSE(s.playing_at_end());
}

}  // namespace
}  // namespace vz
