// A built issue (VORTZINE.TAB beside VORTZINE.DAT and the two modules) from a stranger: a file
// that leads out of its folder through a symbolic link keeps the real program from starting,
// with the one line that names it; links inside the folder are its own files; a link put in a
// file's place once the magazine runs is not followed.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/files/host_folder_files.h"
#include "issue_folder/tables_file.h"
#include "shell/tests/session.h"
#include "testing/child_process.h"
#include "testing/test_files.h"

namespace vz {
namespace {

namespace fs = std::filesystem;
using testing::Child;
using testing::ChildSetup;
using testing::ReadFile;
using testing::Session;
using testing::SessionFiles;
using testing::TempDir;

// Section 2, item 1: an article of VORTZINE.DAT on the screen.
constexpr const char* kOpenFirstArticle = "space right enter enter";
constexpr const char* kNotFound = "Fatal Error: Vortzine.dat NOT FOUND! Cannot Continue";

// A scratch folder with a built issue in it, `issue`, and room beside it for files outside.
class ScratchIssue {
 public:
  ScratchIssue() {
    fs::create_directory(dir());
    for (const char* name : {"VORTZINE.TAB", "VORTZINE.DAT", "MAGMUSIC.0", "MAGMUSIC.1"}) {
      fs::copy_file(fs::path(VZ_ISSUE_DIR) / name, File(name));
    }
    std::ofstream(scratch_.File("keys")) << kOpenFirstArticle;
  }
  std::string dir() const { return scratch_.File("issue"); }
  std::string File(const std::string& name) const { return dir() + "/" + name; }
  // A place beside the issue, as the program sees it once links are followed.
  fs::path Outside(const std::string& name) const { return fs::canonical(scratch_.path()) / name; }
  // Moves a file of the issue to a place beside it and puts a link to `target` in its stead.
  void MoveOut(const std::string& name, const std::string& to, const fs::path& target) const {
    fs::create_directories(Outside(to).parent_path());
    fs::rename(File(name), Outside(to));
    fs::create_symlink(target, File(name));
  }
  const TempDir& scratch() const { return scratch_; }

 private:
  TempDir scratch_;
};

struct Ran {
  int exit_code = -1;
  std::string err;
  std::string screen;
};

// The real program started in `where` with `args` (the scratch folder's key script, screen
// and errors).
Ran RunProgram(const ScratchIssue& issue, const std::string& where,
               const std::vector<std::string>& args) {
  std::vector<std::string> argv = {VORTZINE_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  ChildSetup setup;
  setup.directory = where;
  setup.stderr_path = issue.scratch().File("errors");
  Child child = Child::Start(argv, setup);
  Ran ran;
  ran.exit_code = child.Wait(std::chrono::seconds(60));
  ran.err = ReadFile(issue.scratch().File("errors"));
  ran.screen = ReadFile(issue.scratch().File("screen.txt"));
  return ran;
}

Ran ReadFirstArticle(const ScratchIssue& issue, const std::string& issue_dir) {
  return RunProgram(issue, issue.scratch().path(),
                    {"--headless", "--issue", issue_dir, "--keys", issue.scratch().File("keys"),
                     "--screen", issue.scratch().File("screen.txt")});
}

std::string LeadsOut(const std::string& name, const fs::path& to) {
  return name + ":1: " + name + " leads out of the issue folder (to " + to.string() +
         ") through a symbolic link; an issue's files stay inside it";
}

std::string Loop(const std::string& name) {
  return name + ":1: " + name + " cannot be followed: a loop of symbolic links";
}

const struct Linked {
  const char* what;
  std::function<void(const ScratchIssue&)> make;
  std::function<std::string(const ScratchIssue&)> fault;
} kLinked[] = {
    {"the articles linked to a host file",
     [](const ScratchIssue& i) {
       fs::remove(i.File("VORTZINE.DAT"));
       fs::create_symlink("/etc/passwd", i.File("VORTZINE.DAT"));
     },
     [](const ScratchIssue&) { return LeadsOut("VORTZINE.DAT", fs::canonical("/etc/passwd")); }},
    {"the music linked outside by a relative link",
     [](const ScratchIssue& i) { i.MoveOut("MAGMUSIC.0", "MAGMUSIC.0", "../MAGMUSIC.0"); },
     [](const ScratchIssue& i) { return LeadsOut("MAGMUSIC.0", i.Outside("MAGMUSIC.0")); }},
    {"the slideshow's music linked to a file outside not made yet",
     [](const ScratchIssue& i) {
       fs::remove(i.File("MAGMUSIC.1"));
       fs::create_symlink(i.Outside("later"), i.File("MAGMUSIC.1"));
     },
     [](const ScratchIssue& i) { return LeadsOut("MAGMUSIC.1", i.Outside("later")); }},
    {"the tables linked outside",
     [](const ScratchIssue& i) {
       i.MoveOut("VORTZINE.TAB", "VORTZINE.TAB", i.Outside("VORTZINE.TAB"));
     },
     [](const ScratchIssue& i) { return LeadsOut("VORTZINE.TAB", i.Outside("VORTZINE.TAB")); }},
    {"a link into a folder beside it whose name begins the same",
     [](const ScratchIssue& i) {
       i.MoveOut("VORTZINE.DAT", "issue2/VORTZINE.DAT", "../issue2/VORTZINE.DAT");
     },
     [](const ScratchIssue& i) {
       return LeadsOut("VORTZINE.DAT", i.Outside("issue2/VORTZINE.DAT"));
     }},
    {"a loop of links",
     [](const ScratchIssue& i) {
       fs::remove(i.File("VORTZINE.DAT"));
       fs::create_symlink("VORTZINE.LNK", i.File("VORTZINE.DAT"));
       fs::create_symlink("VORTZINE.DAT", i.File("VORTZINE.LNK"));
     },
     [](const ScratchIssue&) { return Loop("VORTZINE.DAT"); }},
    // Not taken for the absence of a tables file, which would run issue 1 beside these files.
    {"the tables a link to itself",
     [](const ScratchIssue& i) {
       fs::remove(i.File("VORTZINE.TAB"));
       fs::create_symlink("VORTZINE.TAB", i.File("VORTZINE.TAB"));
     },
     [](const ScratchIssue&) { return Loop("VORTZINE.TAB"); }},
};

// Each is refused before the magazine starts, by a run and by --export-issue alike, under the
// folder as it was named; nothing is exported.
TEST(BuiltIssue, AFileLeadingOutOfTheFolderIsRefusedAtStart) {
  for (const Linked& linked : kLinked) {
    SCOPED_TRACE(linked.what);
    const ScratchIssue issue;
    linked.make(issue);
    const std::string fault = linked.fault(issue) + "\n";
    const Ran run = ReadFirstArticle(issue, issue.dir());
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err, issue.dir() + "/" + fault);
    EXPECT_EQ(run.screen, "") << "the magazine never started";
    const std::string exported = issue.scratch().File("exported");
    const Ran run_here = RunProgram(issue, issue.dir(), {"--export-issue", exported});
    EXPECT_EQ(run_here.exit_code, 2);
    EXPECT_EQ(run_here.err, fault);
    EXPECT_FALSE(fs::exists(exported));
  }
}

// Links that stay inside the folder, relative or absolute, and the folder named through a link
// of its own: the issue runs as if they were its files, to the same screen.
TEST(BuiltIssue, LinksInsideTheFolderStayFine) {
  const ScratchIssue plain;
  const Ran as_copied = ReadFirstArticle(plain, plain.dir());
  ASSERT_EQ(as_copied.exit_code, 0) << as_copied.err;
  ASSERT_NE(as_copied.screen, "");
  ASSERT_EQ(as_copied.screen.find("NOT FOUND"), std::string::npos) << as_copied.screen;

  const ScratchIssue linked;
  fs::create_directory(linked.File("data"));
  fs::rename(linked.File("VORTZINE.DAT"), linked.File("data/articles"));
  fs::create_symlink("data/articles", linked.File("VORTZINE.DAT"));
  fs::rename(linked.File("VORTZINE.TAB"), linked.File("data/tables"));
  fs::create_symlink(fs::canonical(linked.File("data/tables")), linked.File("VORTZINE.TAB"));
  fs::rename(linked.File("MAGMUSIC.0"), linked.File("data/music"));
  fs::create_symlink("data/../data/music", linked.File("MAGMUSIC.0"));
  fs::create_symlink(linked.dir(), linked.scratch().File("shortcut"));
  const Ran through_links = ReadFirstArticle(linked, linked.scratch().File("shortcut"));
  EXPECT_EQ(through_links.exit_code, 0);
  EXPECT_EQ(through_links.err, "");
  EXPECT_EQ(through_links.screen, as_copied.screen);
}

// The folder is checked once, at start; a link put in place of VORTZINE.DAT later (to a host
// file) does not open where the file was placed: the next article finds no file.
TEST(BuiltIssue, ALinkPutInAFilesPlaceOnceItRunsIsNotFollowed) {
  const ScratchIssue issue;
  {
    std::ofstream secret(issue.scratch().File("secret"), std::ios::binary);
    for (int n = 1; n <= 60; ++n) secret << "secret line " << n << "\r\n";
  }
  std::string error;
  const std::unique_ptr<HeldIssue> held = LoadTablesFile(issue.dir(), HostFolderFiles{}, &error);
  ASSERT_TRUE(held) << error;
  SessionFiles files;
  files.music = false;  // the issue's own, where its folder placed them
  files.articles = false;
  files.issue = &held->issue();
  bool swapped = false;
  files.on_key_request = [&](Machine&, const TempDir&) {
    if (swapped) return;
    fs::remove(issue.File("VORTZINE.DAT"));
    fs::create_symlink(issue.scratch().File("secret"), issue.File("VORTZINE.DAT"));
    swapped = true;
  };
  Session run(kOpenFirstArticle, files);
  EXPECT_TRUE(swapped);
  ASSERT_TRUE(run.ended());
  EXPECT_EQ(run.Row(1, 1, 52), kNotFound);
}

}  // namespace
}  // namespace vz
