// --export-site through the real program, for issue 1 and the sample issue: every link of the
// site leads to a file in it, every article page reads as the article's lines, the pictures are
// --export-pictures' own, and the site is never written into its input.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "formats/cp437.h"
#include "issue_folder/tables_file.h"
#include "testing/child_process.h"
#include "testing/test_files.h"

namespace vz {
namespace {

namespace fs = std::filesystem;
using testing::Child;
using testing::ChildSetup;
using testing::ReadFile;
using testing::TempDir;

// The program with `args`, started in `dir`; its exit code.
int RunProgram(const TempDir& dir, std::vector<std::string> args) {
  ChildSetup setup;
  setup.directory = dir.path();
  setup.stdout_path = dir.File("out");
  setup.stderr_path = dir.File("errors");
  args.insert(args.begin(), VORTZINE_BINARY);
  return Child::Start(args, setup).Wait(std::chrono::milliseconds(60'000));
}

// Lines first..last of VORTZINE.DAT as the reader loads them (a carriage return, with a line
// feed after it or not, ends a line; byte 26 ends the text; 79 columns, 200 lines at most), as
// UTF-8.
std::vector<std::string> ArticleLines(const std::string& dat, int first, int last) {
  std::vector<std::string> all;
  std::string line;
  bool ended = false;
  for (std::size_t i = 0; i < dat.size() && dat[i] != 26; ++i) {
    if (dat[i] == '\r') {
      all.push_back(line);
      line.clear();
      if (i + 1 < dat.size() && dat[i + 1] == '\n') ++i;
      ended = true;
    } else {
      line += dat[i];
      ended = false;
    }
  }
  if (!line.empty() || !ended) all.push_back(line);
  std::vector<std::string> lines;
  for (int n = first; n <= last && lines.size() < 200; ++n) {
    const std::size_t at = static_cast<std::size_t>(n - 1);
    lines.push_back(Cp437ToUtf8(at < all.size() ? all[at].substr(0, 79) : ""));
    if (at + 1 >= all.size()) break;
  }
  return lines;
}

// What a reader sees of some HTML: the tags gone, the entities decoded.
std::string TextOf(const std::string& html) {
  std::string text = std::regex_replace(html, std::regex("<[^>]*>"), "");
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, character] : entities) {
    text = std::regex_replace(text, std::regex(entity), character);
  }
  return text;
}

std::string Between(const std::string& html, const std::string& open, const std::string& close) {
  const std::size_t from = html.find(open);
  if (from == std::string::npos) return "";
  const std::size_t start = from + open.size();
  return html.substr(start, html.find(close, start) - start);
}

struct SiteCase {
  const char* name;
  std::string issue_dir;  // what --issue names
  std::string title;      // the issue's name, the index's title
};

void PrintTo(const SiteCase& c, std::ostream* os) {
  *os << c.name;
}

class ExportSite : public ::testing::TestWithParam<SiteCase> {};

TEST_P(ExportSite, LinksResolveArticlesReadAsTheirLinesPicturesAreTheExportsOwn) {
  const SiteCase& c = GetParam();
  TempDir dir;
  ASSERT_EQ(RunProgram(dir, {"--issue", c.issue_dir, "--export-site", "site"}), 0)
      << ReadFile(dir.File("errors"));
  ASSERT_EQ(RunProgram(dir, {"--issue", c.issue_dir, "--export-issue", "built"}), 0);
  ASSERT_EQ(RunProgram(dir, {"--issue", c.issue_dir, "--export-pictures", "pictures"}), 0);
  const fs::path site = dir.File("site");

  // Every href and src of every page leads to a file of the site, and no page needs script.
  int pages = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(site)) {
    if (entry.path().extension() != ".html") continue;
    ++pages;
    const std::string html = ReadFile(entry.path().string());
    EXPECT_EQ(html.find("<script"), std::string::npos) << entry.path();
    const std::regex link("(href|src)=\"([^\"#]*)(#[^\"]*)?\"");
    for (std::sregex_iterator m(html.begin(), html.end(), link), end; m != end; ++m) {
      const fs::path target = entry.path().parent_path() / (*m)[2].str();
      EXPECT_TRUE(fs::is_regular_file(target)) << entry.path() << " links " << (*m)[2];
      EXPECT_TRUE(fs::canonical(target).string().starts_with(fs::canonical(site).string() + "/"))
          << (*m)[2];
    }
  }

  // Every article of the menus has its page, linked from the index, reading as its lines.
  std::string error;
  const std::optional<IssueData> tables =
      ReadTablesFile(ReadFile(dir.File("built/VORTZINE.TAB")), &error);
  ASSERT_TRUE(tables) << error;
  const std::string dat = ReadFile(dir.File("built/VORTZINE.DAT"));
  const std::string index = ReadFile((site / "index.html").string());
  EXPECT_EQ(TextOf(Between(index, "<title>", "</title>")), c.title);
  EXPECT_EQ(ReadFile(dir.File("built/VORTZINE.NAM")), c.title + "\n");
  int articles = 0;
  for (std::size_t s = 0; s < tables->sections.size(); ++s) {
    for (std::size_t i = 0; i < tables->sections[s].size(); ++i) {
      const IssueData::Entry& item = tables->sections[s][i];
      if (item.action != ItemAction::kReadArticle) continue;
      ++articles;
      const std::string page =
          "section" + std::to_string(s + 1) + "-" + std::to_string(i + 1) + ".html";
      SCOPED_TRACE(page);
      EXPECT_NE(index.find("href=\"" + page + "\""), std::string::npos);
      std::string expected;
      for (const std::string& line : ArticleLines(dat, item.first_line, item.last_line)) {
        expected += line + "\n";
      }
      const std::string html = ReadFile((site / page).string());
      EXPECT_EQ(TextOf(Between(html, "<pre id=\"article\">", "</pre>")), expected);
      EXPECT_NE(TextOf(Between(html, "<h1>", "</h1>")), "");
    }
  }
  EXPECT_GT(articles, 0);
  EXPECT_EQ(pages, articles + 3);  // with the index, the pictures and the credits

  // The pictures, byte for byte as --export-pictures writes them, each shown on the pictures page.
  const std::string pictures_page = ReadFile((site / "pictures.html").string());
  int pictures = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir.File("pictures"))) {
    ++pictures;
    const std::string name = entry.path().filename().string();
    EXPECT_EQ(ReadFile((site / "pictures" / name).string()), ReadFile(entry.path().string()))
        << name;
    EXPECT_NE(pictures_page.find("\"pictures/" + name + "\""), std::string::npos) << name;
  }
  EXPECT_EQ(pictures, 14);
  for (const IssueData::Picture& picture : tables->pictures) {
    for (const std::string& field : {picture.title, picture.author, picture.group, picture.date}) {
      EXPECT_NE(TextOf(pictures_page).find(Cp437ToUtf8(field)), std::string::npos) << field;
    }
  }
  // The credits, their pipe codes gone into colours.
  const std::string credits = ReadFile((site / "credits.html").string());
  EXPECT_NE(credits.find("<span class=\"f"), std::string::npos);
  EXPECT_EQ(TextOf(Between(credits, "<pre id=\"credits\">", "</pre>")).find('|'),
            std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Issues, ExportSite,
                         ::testing::Values(SiteCase{"IssueOne", VZ_ISSUE_DIR,
                                                    "Vortzine #1 (July 1995)"},
                                           SiteCase{"SampleIssue", VZ_SOURCE_DIR "/examples/issue0",
                                                    "Vortzine #0 (the sample issue)"}),
                         [](const auto& one) { return std::string(one.param.name); });

TEST(ExportSiteLivePage, IsThePagesFilesWithTheIssueBesideThemLinkedFromTheIndex) {
  TempDir dir;
  fs::create_directory(dir.File("page"));
  for (const char* name :
       {"page.js", "vortzine.js", "vortzine.wasm", "audio-worklet.js", "VORTZINE.DAT"}) {
    std::ofstream(dir.File("page/") + name) << "the page's " << name;
  }
  const std::string page_html =
      "<title>x</title>\n<script src=\"vortzine.js\"></script>\n<script "
      "src=\"page.js\"></script>\n";
  std::ofstream(dir.File("page/index.html")) << page_html;
  ASSERT_EQ(RunProgram(dir, {"--export-site", "site", "--page-dir", "page"}), 0)
      << ReadFile(dir.File("errors"));
  ASSERT_EQ(RunProgram(dir, {"--export-issue", "built"}), 0);
  EXPECT_EQ(ReadFile(dir.File("site/live/index.html")), page_html);
  EXPECT_EQ(ReadFile(dir.File("site/live/page.js")), "the page's page.js");
  for (const char* name :
       {"VORTZINE.DAT", "MAGMUSIC.0", "MAGMUSIC.1", "VORTZINE.TAB", "VORTZINE.NAM"}) {
    EXPECT_EQ(ReadFile(dir.File("site/live/") + name), ReadFile(dir.File("built/") + name)) << name;
  }
  const std::string index = ReadFile(dir.File("site/index.html"));
  EXPECT_NE(index.find("href=\"live/index.html\""), std::string::npos);
  // The one file: the scripts inline, the files the page fetches inside it.
  const std::string one_file = "vortzine-Vortzine__1__July_1995_.html";
  EXPECT_NE(index.find("href=\"" + one_file + "\""), std::string::npos);
  const std::string whole = ReadFile(dir.File("site/") + one_file);
  EXPECT_NE(whole.find("<script>\nthe page's vortzine.js</script>"), std::string::npos);
  EXPECT_NE(whole.find("<script>\nthe page's page.js</script>"), std::string::npos);
  EXPECT_EQ(whole.find("src="), std::string::npos);
  EXPECT_NE(whole.find("\"vortzine.wasm\": \"dGhlIHBhZ2UncyB2b3J0emluZS53YXNt\""),
            std::string::npos);
  // Without the page, the index says how to add it.
  ASSERT_EQ(RunProgram(dir, {"--export-site", "bare"}), 0);
  EXPECT_FALSE(fs::exists(dir.File("bare/live")));
  EXPECT_NE(ReadFile(dir.File("bare/index.html")).find("--page-dir"), std::string::npos);
}

TEST(ExportSiteRefuses, TheIssuesOwnFolderOrThePagesAsItsOutput) {
  TempDir dir;
  ASSERT_EQ(RunProgram(dir, {"--export-issue", "built"}), 0);
  const std::string before = ReadFile(dir.File("built/VORTZINE.DAT"));
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--issue", "built", "--export-site", "built"},
        std::vector<std::string>{"--issue", "built", "--export-site",
                                 "built/.."
                                 "/built"},
        std::vector<std::string>{"--issue", "built", "--page-dir", "built/live", "--export-site",
                                 "built"}}) {
    EXPECT_NE(RunProgram(dir, args), 0) << args[3];
    EXPECT_NE(ReadFile(dir.File("errors")).find("would write into its input"), std::string::npos);
  }
  EXPECT_FALSE(fs::exists(dir.File("built/index.html")));
  EXPECT_EQ(ReadFile(dir.File("built/VORTZINE.DAT")), before);
}

}  // namespace
}  // namespace vz
