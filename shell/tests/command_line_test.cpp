/*
 * Feeds argument lists to ParseCommandLine through one helper and checks both outcomes: the fields
 * of the result when the list is accepted, the exact error text when it is refused. The later
 * tests carry an accepted result on to EnterIssueDirectory, which changes the process's current
 * directory and rewrites the paths in that same result. Parsing therefore has to come first, and
 * the paths are compared only after the move. Because the current directory belongs to the whole
 * process, those tests share a fixture that sets it up and puts it back.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shell/help_text.h"
#include "testing/test_files.h"

namespace vz {
namespace {

// The list is taken by value so that a program name can go in front as argv[0], which makes argc
// one more than the arguments given. No null pointer ends the array, so the parser has to go by
// the count. Without `error` it is handed null.
std::optional<CommandLine> Parse(std::vector<const char*> args, std::string* error = nullptr) {
  args.insert(args.begin(), "vortzine");
  return ParseCommandLine(static_cast<int>(args.size()), args.data(), error);
}

TEST(CommandLineTest, HelpAndVersionStopTheParsingWhereTheyStand) {
  // The unknown option behind --help would be refused if it were read, so success shows that
  // parsing stopped at --help.
  auto help = Parse({"--help", "--no-such-option"});
  ASSERT_TRUE(help);
  EXPECT_TRUE(help->help);
  EXPECT_FALSE(help->version);

  // --headless comes before --version and is kept in the result, while --keys comes after it and
  // its missing value goes unnoticed.
  auto version = Parse({"--headless", "--version", "--keys"});
  ASSERT_TRUE(version);
  EXPECT_TRUE(version->version);
  EXPECT_EQ(version->front_end, FrontEndKind::kHeadless);

  // A bad option before them is still a bad command line.
  std::string error;
  EXPECT_FALSE(Parse({"--no-such-option", "--help"}, &error));
  EXPECT_EQ(error, "unknown option '--no-such-option'");
}

TEST(CommandLineTest, ColoursTakeTheirValueEitherWay) {
  struct Case {
    std::vector<const char*> args;
    ColourChoice colours;
  } cases[] = {
      {{"--colors=256"}, ColourChoice::k256},
      {{"--colors", "256"}, ColourChoice::k256},
      {{"--colors", "truecolor", "--headless"}, ColourChoice::kTrueColour},
      {{"--colors=24bit"}, ColourChoice::kTrueColour},
      {{"--colors", "auto"}, ColourChoice::kAuto},
      {{"--colors", "16"}, ColourChoice::k16},
      {{"--colors=16"}, ColourChoice::k16},
  };
  for (const Case& c : cases) {
    auto cl = Parse(c.args);
    ASSERT_TRUE(cl) << c.args[0];
    EXPECT_EQ(cl->colours, c.colours) << c.args[0];
  }
  // A missing value, an unknown one and an unknown one after the equals sign share one message, so
  // the text never quotes what was typed.
  for (auto args : {std::vector<const char*>{"--colors"}, std::vector<const char*>{"--colors", "8"},
                    std::vector<const char*>{"--colors=88"}}) {
    std::string error;
    EXPECT_FALSE(Parse(args, &error));
    EXPECT_EQ(error, "--colors takes truecolor, 256, 16 or auto");
  }
}

TEST(CommandLineTest, TheDoorsIdleLimitIsBounded) {
  // With no --idle-minutes the door gets 10 minutes, so a 0 in the result comes from an explicit
  // 0.
  EXPECT_EQ(Parse({"--door"})->idle_minutes, 10);
  const struct {
    const char* value;
    int minutes;
  } taken[] = {{"0", 0}, {"1", 1}, {"30", 30}, {"1440", 1440}};
  // Both ends of the range are taken: 0, which means no limit, and 1440. The refused list below
  // starts one past the top, at 1441.
  for (const auto& c : taken) {
    auto cl = Parse({"--door", "--idle-minutes", c.value});
    ASSERT_TRUE(cl) << c.value;
    EXPECT_EQ(cl->idle_minutes, c.minutes) << c.value;
  }
  for (auto args : {std::vector<const char*>{"--idle-minutes"},
                    std::vector<const char*>{"--idle-minutes", "1441"},
                    std::vector<const char*>{"--idle-minutes", "-1"},
                    std::vector<const char*>{"--idle-minutes", "99999"},
                    std::vector<const char*>{"--idle-minutes", "ten"}}) {
    std::string error;
    // For the list with no value, back() is the option itself, so the label is never empty.
    EXPECT_FALSE(Parse(args, &error)) << args.back();
    EXPECT_EQ(error, "--idle-minutes takes 0 (no limit) or 1 to 1440 minutes");
  }
}

// A shelf is the door's, in place of one issue.
TEST(CommandLineTest, AShelfIsForTheDoorInPlaceOfAnIssue) {
  for (auto args : {std::vector<const char*>{"--door", "--shelf", "issues"},
                    std::vector<const char*>{"--door32", "DOOR32.SYS", "--shelf", "issues"}}) {
    auto cl = Parse(args);
    ASSERT_TRUE(cl) << args.front();
    EXPECT_EQ(cl->shelf_dir, "issues");
  }
  const struct {
    std::vector<const char*> args;
    const char* error;
  } refused[] = {
      {{"--door", "--shelf"}, "--shelf needs a directory"},
      {{"--shelf", "issues"}, "--shelf is for the door (--door or --door32), in place of --issue"},
      {{"--door", "--shelf", "issues", "--issue", "one"},
       "--shelf is for the door (--door or --door32), in place of --issue"},
  };
  // The first list fails for want of a directory even though --door is there; the second has no
  // door, and the third has one but names an issue as well. The last two share a message.
  for (const auto& c : refused) {
    std::string error;
    EXPECT_FALSE(Parse(c.args, &error)) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

TEST(CommandLineTest, ShortHelpAndStrayWords) {
  auto help = Parse({"-h"});
  ASSERT_TRUE(help);
  EXPECT_TRUE(help->help);
  std::string error;
  // A word without a dash is an unexpected argument, while one with a dash, like -x below, is an
  // unknown option. The same string serves both calls, so a failure has to replace the old text,
  // not add to it.
  EXPECT_FALSE(Parse({"--headless", "issue1"}, &error));
  EXPECT_EQ(error, "unexpected argument 'issue1'");
  EXPECT_FALSE(Parse({"-x"}, &error));
  EXPECT_EQ(error, "unknown option '-x'");
}

// --help names every exit status the program ends with.
TEST(CommandLineTest, HelpListsEveryExitStatus) {
  const std::string help = HelpText("/usr/share/vortzine/issue1");
  // The line break and space before the number and the space after it pin a whole entry: "\n 1 "
  // cannot be found inside the lines for 129 or 143.
  for (const char* code : {"\n 0 ", "\n 1 ", "\n 2 ", "\n 5 ", "\n 129 ", "\n 143 ", "\n 255 "}) {
    EXPECT_NE(help.find(code), std::string::npos) << code;
  }
  EXPECT_NE(help.find("-h, --help"), std::string::npos);
}

TEST(CommandLineTest, RecordingIsForTheTerminalAndHeadlessRuns) {
  // --colors=auto names no front end, so the second round covers recording with the default one.
  for (const char* front_end : {"--headless", "--colors=auto"}) {
    auto cl = Parse({front_end, "--record", "x.cast"});
    ASSERT_TRUE(cl);
    EXPECT_EQ(cl->record_path, "x.cast");
  }
  std::string error;
  EXPECT_FALSE(Parse({"--window", "--record", "x.cast"}, &error));
  EXPECT_EQ(error, "--record records the terminal or a headless run, not the window");
  EXPECT_FALSE(Parse({"--record"}, &error));
  EXPECT_EQ(error, "--record needs a file name");
}

TEST(CommandLineTest, IssueNeedsADirectory) {
  auto cl = Parse({"--issue", "/usr/share/vortzine/issue1", "--headless"});
  ASSERT_TRUE(cl);
  EXPECT_EQ(cl->issue_dir, "/usr/share/vortzine/issue1");
  // An empty directory name is refused like a missing one, so it cannot pass for an option that
  // was not given.
  for (auto args : {std::vector<const char*>{"--issue"}, std::vector<const char*>{"--issue", ""}}) {
    std::string error;
    EXPECT_FALSE(Parse(args, &error));
    EXPECT_EQ(error, "--issue needs a directory");
  }
}

TEST(CommandLineTest, ConvertPictureTakesTwoFiles) {
  auto cl = Parse({"--convert-picture", "INTRO.BIN", "intro.txt"});
  ASSERT_TRUE(cl);
  EXPECT_EQ(cl->convert_from, "INTRO.BIN");
  EXPECT_EQ(cl->convert_to, "intro.txt");
  for (auto args : {std::vector<const char*>{"--convert-picture", "INTRO.BIN"},
                    std::vector<const char*>{"--convert-picture", "", "intro.txt"},
                    std::vector<const char*>{"--convert-picture", "INTRO.BIN", ""}}) {
    std::string error;
    EXPECT_FALSE(Parse(args, &error));
    EXPECT_EQ(error, "--convert-picture needs a picture to read and a file to write");
  }
}

// Runs in a scratch directory and goes back to where the test started, whatever happens.
class IssueDirectoryTest : public ::testing::Test {
 protected:
  // The starting directory is saved before anything moves. The two folders are siblings, so a test
  // standing in `here` reaches the other as ../issue.
  void SetUp() override {
    start_ = std::filesystem::current_path();
    std::filesystem::create_directories(scratch_ / "issue");
    std::filesystem::create_directories(scratch_ / "here");
    std::filesystem::current_path(scratch_ / "here");
  }
  // GoogleTest calls this even after a failed ASSERT, and before the fixture's members are
  // destroyed, so the process has left the scratch directory by the time scratch_dir_ goes.
  void TearDown() override { std::filesystem::current_path(start_); }
  std::filesystem::path start_;
  testing::TempDir scratch_dir_;
  // Members are initialised in the order they are declared, so this has to stay below
  // scratch_dir_, whose path it reads.
  const std::filesystem::path scratch_{scratch_dir_.path()};
};

TEST_F(IssueDirectoryTest, FilesNamedOnTheCommandLineStayWhereTheUserMeantThem) {
  auto cl = Parse({"--headless", "--issue", "../issue", "--keys", "keys", "--report", "r.json",
                   "--screen", "sub/s.txt", "--wav", "/abs/a.wav", "--record", "s.cast",
                   "--export-pictures", "pictures"});
  ASSERT_TRUE(cl);
  std::string error;
  // The call edits *cl in place: a relative name such as "keys" becomes here/keys, since after the
  // move it would otherwise mean issue/keys. The absolute wav path comes through unchanged.
  ASSERT_TRUE(EnterIssueDirectory(*cl, &error)) << error;
  // The current directory is reported with symbolic links resolved, so the expected paths are made
  // canonical too; a temporary directory reached through a link would otherwise compare unequal.
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(scratch_ / "issue"));
  const auto here = std::filesystem::canonical(scratch_ / "here");
  EXPECT_EQ(std::filesystem::path(cl->keys_path), here / "keys");
  EXPECT_EQ(std::filesystem::path(cl->report_path), here / "r.json");
  EXPECT_EQ(std::filesystem::path(cl->screen_path), here / "sub/s.txt");
  EXPECT_EQ(cl->wav_path, "/abs/a.wav");
  EXPECT_EQ(std::filesystem::path(cl->record_path), here / "s.cast");
  EXPECT_EQ(std::filesystem::path(cl->export_dir), here / "pictures");
  EXPECT_TRUE(cl->type_path.empty());  // an option not given stays not given
}

TEST_F(IssueDirectoryTest, AKeyScriptNotWhereStartedIsTheIssues) {
  std::ofstream(scratch_ / "issue" / "tour.keys") << "space";
  std::ofstream(scratch_ / "issue" / "both.keys") << "space";
  std::ofstream(scratch_ / "here" / "both.keys") << "space";
  std::ofstream(scratch_ / "issue" / "issue.toml") << "";
  const auto here = std::filesystem::canonical(scratch_ / "here");
  const auto issue = std::filesystem::canonical(scratch_ / "issue");
  const struct Case {
    const char* keys;
    std::filesystem::path taken;
  } cases[] = {
      {"tour.keys", issue / "tour.keys"},  // only in the issue
      {"both.keys", here / "both.keys"},   // where started first
      {"none.keys", here / "none.keys"},   // nowhere: named where started, for the message
  };
  for (const Case& c : cases) {
    // The round before left the process in the issue's folder. Started from there, both.keys would
    // be found in the issue and the case would no longer test which folder comes first.
    std::filesystem::current_path(here);
    auto cl = Parse({"--headless", "--issue", "../issue/issue.toml", "--keys", c.keys});
    ASSERT_TRUE(cl);
    std::string error;
    ASSERT_TRUE(EnterIssueDirectory(*cl, &error)) << error;
    EXPECT_EQ(std::filesystem::current_path(), issue);  // the folder of the issue.toml named
    // none.keys does not exist, and canonical() fails on a missing file where weakly_canonical()
    // does not.
    EXPECT_EQ(std::filesystem::weakly_canonical(cl->keys_path), c.taken) << c.keys;
  }
}

TEST_F(IssueDirectoryTest, WithoutIssueNothingMoves) {
  auto cl = Parse({"--headless", "--keys", "keys"});
  ASSERT_TRUE(cl);
  // A null error pointer is accepted here, where the call succeeds and has nothing to report.
  ASSERT_TRUE(EnterIssueDirectory(*cl, nullptr));
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(scratch_ / "here"));
  EXPECT_EQ(cl->keys_path, "keys");
}

TEST_F(IssueDirectoryTest, AnIssueThatIsNotADirectoryIsOneLineOfError) {
  std::ofstream(scratch_ / "plain-file") << "x";
  const std::string missing = (scratch_ / "missing").string();
  const std::string plain = (scratch_ / "plain-file").string();
  // One path does not exist and the other is an ordinary file. Parsing accepts both, so it is
  // EnterIssueDirectory that looks at the disk.
  for (const std::string& dir : {missing, plain}) {
    auto cl = Parse({"--issue", dir.c_str()});
    ASSERT_TRUE(cl);
    std::string error;
    EXPECT_FALSE(EnterIssueDirectory(*cl, &error));
    EXPECT_EQ(error.find('\n'), std::string::npos);
    EXPECT_NE(error.find(dir), std::string::npos) << error;
    // A failed attempt must leave the process where it was.
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(scratch_ / "here"));
  }
}

}  // namespace
}  // namespace vz
