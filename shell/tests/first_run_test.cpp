// The real program where a newcomer first starts it: in a directory without an issue it runs
// issue 1 from its own directory; beside part of an issue the magazine's message stands and one
// line after it says where issues are; --export-issue says what it wrote; --check-issue takes an
// issue.toml.
#include <gtest/gtest.h>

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

const fs::path kSample = fs::path(VZ_SOURCE_DIR) / "examples/issue0";

struct Outcome {
  int exit_code = -1;
  std::string out;     // standard output
  std::string errors;  // standard error
};

// The program started in `dir` with `args`; its standard output and error kept beside `keep`.
Outcome RunProgram(const fs::path& dir, const std::vector<std::string>& args, const TempDir& keep) {
  std::vector<std::string> argv = {VORTZINE_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  ChildSetup setup;
  setup.directory = dir;
  setup.stdout_path = keep.File("out");
  setup.stderr_path = keep.File("errors");
  Child child = Child::Start(argv, setup);
  Outcome o;
  o.exit_code = child.Wait(std::chrono::milliseconds(60'000));
  o.out = ReadFile(keep.File("out"));
  o.errors = ReadFile(keep.File("errors"));
  return o;
}

// Into the main menu and a while there: the music has started.
std::vector<std::string> IntoTheMenu(const TempDir& keep, const std::string& name) {
  std::ofstream(keep.File("keys")) << "space +3000";
  return {"--headless",
          "--keys",
          keep.File("keys"),
          "--screen",
          keep.File(name + ".txt"),
          "--report",
          keep.File(name + ".json")};
}

TEST(FirstRun, WhereNoIssueIsIssueOneRunsFromItsDirectory) {
  TempDir keep, empty;
  const Outcome here = RunProgram(empty.path(), IntoTheMenu(keep, "here"), keep);
  EXPECT_EQ(here.exit_code, 0) << here.errors;
  EXPECT_EQ(here.errors, "");
  std::vector<std::string> with_issue = IntoTheMenu(keep, "issue");
  with_issue.insert(with_issue.end(), {"--issue", VZ_ISSUE_DIR});
  const Outcome named = RunProgram(keep.path(), with_issue, keep);
  EXPECT_EQ(named.exit_code, 0) << named.errors;
  // The same run as with issue 1 named, music and all.
  const std::string report = ReadFile(keep.File("here.json"));
  EXPECT_NE(report.find("\"audio_frames_played\": "), std::string::npos) << report;
  EXPECT_EQ(report.find("\"audio_frames_played\": 0,"), std::string::npos) << report;
  EXPECT_EQ(report, ReadFile(keep.File("issue.json")));
  EXPECT_EQ(ReadFile(keep.File("here.txt")), ReadFile(keep.File("issue.txt")));
  EXPECT_TRUE(fs::is_empty(empty.path()));  // nothing written where it was started
}

TEST(FirstRun, BesidePartOfAnIssueTheMagazineSaysWhatIsMissingThenWhereIssuesAre) {
  const std::string hint = "vortzine: no whole issue here; issue 1 is in " +
                           fs::canonical(VZ_ISSUE_DIR).string() + ": vortzine --issue DIR\n";
  const struct Case {
    std::vector<const char*> files;
    const char* first_row;  // the magazine's own last screen
  } cases[] = {
      {{"VORTZINE.DAT"},
       "Cannot Find Music File! \"MAGMUSIC.0\" (MOD file) - Vortzine Will Not continue    "},
      {{"MAGMUSIC.1"},
       "Cannot Find Music File! \"MAGMUSIC.0\" (MOD file) - Vortzine Will Not continue    "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files[0]);
    TempDir keep, part;
    for (const char* name : c.files) fs::copy_file(fs::path(VZ_ISSUE_DIR) / name, part.File(name));
    const Outcome o = RunProgram(
        part.path(), {"--headless", "--max-ms", "3000", "--screen", keep.File("s.txt")}, keep);
    EXPECT_EQ(o.exit_code, 0);
    EXPECT_EQ(o.errors, hint);
    const std::string screen = ReadFile(keep.File("s.txt"));
    EXPECT_EQ(screen.substr(0, screen.find('\n')), c.first_row);
  }
}

TEST(FirstRun, ExportSaysWhatItWroteAndCheckTakesTheIssueToml) {
  TempDir dir;
  const Outcome exported =
      RunProgram(dir.path(), {"--issue", kSample.string(), "--export-issue", "site"}, dir);
  EXPECT_EQ(exported.exit_code, 0) << exported.errors;
  EXPECT_EQ(exported.errors, "");
  std::string lines;
  for (const char* name : {"VORTZINE.DAT", "MAGMUSIC.0", "MAGMUSIC.1", "VORTZINE.TAB",
                           "VORTZINE.NAM", "vortzine-issue.json"}) {
    const fs::path file = fs::canonical(dir.path()) / "site" / name;
    lines += "wrote " + file.string() + " (" + std::to_string(fs::file_size(file)) + " bytes)\n";
  }
  EXPECT_EQ(exported.out, lines);

  const Outcome folder = RunProgram(dir.path(), {"--check-issue", kSample.string()}, dir);
  EXPECT_EQ(folder.exit_code, 0) << folder.errors;
  const Outcome toml =
      RunProgram(dir.path(), {"--check-issue", (kSample / "issue.toml").string()}, dir);
  EXPECT_EQ(toml.exit_code, 0) << toml.errors;
  EXPECT_EQ(toml.out, folder.out);
  EXPECT_NE(folder.out.find("is ready"), std::string::npos) << folder.out;
}

}  // namespace
}  // namespace vz
