// Issues of 1, 2, 3 and 5 sections, made from the sample issue: the bar walked both ways round,
// a section opened, Exit taken; the program itself on such a folder and on what it exports.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "issue_folder/issue_folder.h"
#include "shell/tests/session.h"
#include "testing/child_process.h"
#include "testing/host_folder.h"

namespace vz {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::Session;
using testing::SessionFiles;
using testing::TempDir;

const std::string kSample = std::string(VZ_SOURCE_DIR) + "/examples/issue0";

// The bar's texts in code page 437: the sample's four sections, a fifth, and Exit.
const std::vector<std::string> kSampleBars = {"\xFAWelcome\xFA", "\xFAThe Engine\xFA",
                                              "\xFAPictures\xFA", "\xFATunes & Checks\xFA"};
const std::string kFifthBar = "\xFAMail\xFA";
const std::string kExitBar =
    "\xFA"
    "Exit\xFA";

// A copy of the sample issue with `count` sections: the sample's first ones, and for a fifth its
// first again under its own bar text and first title.
class SectionsFixture {
 public:
  explicit SectionsFixture(int count) {
    fs::copy(kSample, dir(), fs::copy_options::recursive);
    const std::string toml = ReadFile(kSample + "/issue.toml");
    const std::size_t first = toml.find("[[section]]");
    const std::size_t exit = toml.find("[exit]");
    std::vector<std::string> blocks;
    for (std::size_t at = first; at < exit;) {
      const std::size_t next = std::min(toml.find("[[section]]", at + 1), exit);
      blocks.push_back(toml.substr(at, next - at));
      at = next;
    }
    std::string sections;
    for (int s = 0; s < count; ++s) {
      std::string block = blocks[static_cast<std::size_t>(s) % blocks.size()];
      if (s >= static_cast<int>(blocks.size())) {
        Replace(block, "bar = ", "\"·Mail·\"");
        Replace(block, "title = ", "\"" + std::string(kFifthTitle) + "\"");
      }
      sections += block;
    }
    std::ofstream(dir() + "/issue.toml", std::ios::binary)
        << toml.substr(0, first) << sections << toml.substr(exit);
  }
  static constexpr std::string_view kFifthTitle = "Mail from Our Readers";
  std::string dir() const { return scratch_.File("issue"); }
  const TempDir& scratch() const { return scratch_; }

  // The folder read and held, as the program holds it; null when it has faults (in `faults`).
  std::unique_ptr<HeldIssue> Hold(std::vector<std::string>* faults) const {
    const testing::HostFolder host;
    IssueFolder folder = ReadIssueFolder(dir(), host.files, host.modules);
    *faults = folder.faults;
    if (!folder.faults.empty()) return nullptr;
    return HoldIssue(std::move(folder));
  }

 private:
  // The value after the first `key` in `block`, to the end of its line.
  static void Replace(std::string& block, const std::string& key, const std::string& value) {
    const std::size_t at = block.find(key) + key.size();
    block.replace(at, block.find('\n', at) - at, value);
  }
  TempDir scratch_;
};

std::vector<std::string> BarTexts(int count) {
  std::vector<std::string> texts;
  for (int s = 0; s < count; ++s) {
    texts.push_back(s < 4 ? kSampleBars[static_cast<std::size_t>(s)] : kFifthBar);
  }
  texts.push_back(kExitBar);
  return texts;
}

// What a session's frames showed: the lit item each time it changed (from 1, by the text after
// the lit item's ▐), and whether a section's titles all stood on their rows at once.
class BarWatch {
 public:
  BarWatch(std::vector<std::string> texts, std::span<const SectionItem> section)
      : texts_(std::move(texts)), section_(section) {}

  void Look(const Machine& pc) {
    int lit = 0;
    int marks = 0;
    for (int c = 2; c <= 79; ++c) {
      if (pc.CharAt(c, 1) != 0xDE || pc.AttrAt(c, 1) != 0x0F) continue;
      ++marks;
      for (std::size_t k = 0; k < texts_.size(); ++k) {
        if (RowText(pc, 1, c + 1, texts_[k].size()) == texts_[k]) lit = static_cast<int>(k) + 1;
      }
    }
    // A bar half redrawn shows two lit marks; it is looked at again when it is whole.
    if (marks == 1 && lit != 0 && (lit_items_.empty() || lit_items_.back() != lit)) {
      lit_items_.push_back(lit);
    }
    bool titles = !section_.empty();
    for (const SectionItem& item : section_) {
      titles = titles && RowText(pc, item.row, item.column, item.title.size()) == item.title;
    }
    section_seen_ = section_seen_ || titles;
  }
  const std::vector<int>& lit_items() const { return lit_items_; }
  bool section_seen() const { return section_seen_; }

 private:
  static std::string RowText(const Machine& pc, int row, int from, std::size_t length) {
    std::string s;
    for (int c = from; c < from + static_cast<int>(length) && c <= 80; ++c) {
      s += static_cast<char>(pc.CharAt(c, row));
    }
    return s;
  }
  std::vector<std::string> texts_;
  std::span<const SectionItem> section_;
  std::vector<int> lit_items_;
  bool section_seen_ = false;
};

std::string Repeated(const std::string& key, int times) {
  std::string keys;
  for (int i = 0; i < times; ++i) keys += " " + key;
  return keys;
}

// Right round the bar and past Exit to the first item, Left from it back to Exit, Right again,
// on to the last section and into it, out again and on to Exit.
TEST(SectionCount, EveryItemIsWalkedBothWaysRoundAndSectionAndExitOpen) {
  for (const int count : {1, 2, 3, 5}) {
    SCOPED_TRACE(count);
    const SectionsFixture fixture(count);
    std::vector<std::string> faults;
    const std::unique_ptr<HeldIssue> held = fixture.Hold(&faults);
    ASSERT_TRUE(held) << faults.front();
    const Issue& issue = held->issue();
    ASSERT_EQ(issue.section_count, count);

    BarWatch watch(BarTexts(count), issue.sections[static_cast<std::size_t>(count)]);
    SessionFiles files;
    files.music = false;
    files.articles = false;
    files.issue = &issue;
    files.on_frame = [&](Machine& pc, const Frame&) { watch.Look(pc); };
    const std::string keys = "+3000 space" + Repeated("right +300", count + 1) + " left +300" +
                             " right +300" + Repeated("right +300", count - 1) + " enter +3000" +
                             " esc +1000 right +300 enter";
    Session s(keys, files);

    std::vector<int> expected;
    for (int item = 1; item <= count + 1; ++item) expected.push_back(item);
    expected.push_back(1);
    expected.push_back(count + 1);
    for (int item = 1; item <= count; ++item) expected.push_back(item);
    expected.push_back(count + 1);
    EXPECT_EQ(watch.lit_items(), expected);
    EXPECT_TRUE(watch.section_seen());
    EXPECT_TRUE(s.ended());
    EXPECT_EQ(s.exit_code(), 0);
    EXPECT_NE(s.Row(1).find("Vortzine"), std::string::npos) << s.Row(1);  // the credits
  }
}

struct Ran {
  int exit_code = -1;
  std::string out;
};

// The program run to its end: its exit code and standard output (standard error with a fault).
Ran RunProgram(std::vector<std::string> args, const TempDir& scratch) {
  args.insert(args.begin(), VORTZINE_BINARY);
  testing::ChildSetup setup;
  setup.stdout_path = scratch.File("out.txt");
  setup.stderr_path = scratch.File("out.txt");
  const int code = testing::Child::Start(args, setup).Wait(std::chrono::minutes(1));
  return {code, ReadFile(setup.stdout_path)};
}

// The program checks such a folder, runs it, exports it, and runs what it exported to the same
// last screen.
TEST(SectionCount, TheProgramRunsTheFolderAndWhatItExports) {
  struct Case {
    int count;
    const char* summary;
  };
  for (const Case& c : {Case{1, "1 section with 2 titles"}, Case{5, "5 sections with 10 titles"}}) {
    SCOPED_TRACE(c.count);
    const SectionsFixture fixture(c.count);
    const TempDir& scratch = fixture.scratch();
    const Ran check = RunProgram({"--check-issue", fixture.dir()}, scratch);
    EXPECT_EQ(check.exit_code, 0) << check.out;
    EXPECT_NE(check.out.find(std::string("is ready: ") + c.summary), std::string::npos)
        << check.out;
    const std::string exported = scratch.File("exported");
    const Ran exporting =
        RunProgram({"--issue", fixture.dir(), "--export-issue", exported}, scratch);
    ASSERT_EQ(exporting.exit_code, 0) << exporting.out;
    // The last section, opened.
    const std::string script = scratch.File("open.keys");
    std::ofstream(script) << "+3000 space" << Repeated("right", c.count - 1) << " enter +3000\n";
    for (const std::string& issue : {fixture.dir(), exported}) {
      const Ran run = RunProgram(
          {"--headless", "--keys", script, "--screen",
           scratch.File(issue == exported ? "built.txt" : "folder.txt"), "--issue", issue},
          scratch);
      EXPECT_EQ(run.exit_code, 0) << run.out;
    }
    const std::string screen = ReadFile(scratch.File("folder.txt"));
    const std::string_view title =
        c.count == 5 ? SectionsFixture::kFifthTitle : "Welcome to Vortzine Issue #0";
    EXPECT_NE(screen.find(title), std::string::npos) << screen;
    EXPECT_EQ(ReadFile(scratch.File("built.txt")), screen);
  }
}

}  // namespace
}  // namespace vz
