// The real program given files it must not read, outputs it cannot write, numbers that do not
// fit and control bytes in its arguments: each case is one line on standard error and exit
// code 2, and nothing it was given reaches the terminal as a control byte.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "testing/child_process.h"
#include "testing/test_files.h"

namespace vz {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using testing::Child;
using testing::ChildSetup;
using testing::ReadFile;
using testing::TempDir;

struct Outcome {
  int exit_code = -1;
  std::string errors;  // what it wrote on standard error
};

// Runs the program in `dir` (the issue's files copied in when `issue` is set) with `args`.
Outcome RunProgram(const TempDir& dir, const std::vector<std::string>& args, bool issue = false,
                   std::vector<std::pair<int, rlim_t>> limits = {}) {
  if (issue) {
    for (const char* name : {"MAGMUSIC.0", "MAGMUSIC.1", "VORTZINE.DAT"}) {
      if (!fs::exists(dir.File(name))) fs::copy_file(fs::path(VZ_ISSUE_DIR) / name, dir.File(name));
    }
  }
  std::vector<std::string> argv = {VORTZINE_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  ChildSetup setup;
  setup.directory = dir.path();
  setup.stderr_path = dir.File("errors");
  setup.limits = std::move(limits);
  Child child = Child::Start(argv, setup);
  Outcome outcome;
  outcome.exit_code = child.Wait(milliseconds(60'000));
  outcome.errors = ReadFile(dir.File("errors"));
  return outcome;
}

// `lines` lines on standard error, the first beginning with `start`, and exit code 2. A bad
// command line has a second line, the pointer to --help.
void ExpectMessage(const Outcome& o, const std::string& start, int lines = 1) {
  EXPECT_EQ(o.exit_code, 2) << o.errors;
  EXPECT_EQ(o.errors.rfind(start, 0), 0u) << o.errors;
  EXPECT_EQ(std::count(o.errors.begin(), o.errors.end(), '\n'), lines) << o.errors;
}

// A file of the test's own directory, made before the run, and the limits the run needs.
struct Made {
  const char* what;
  std::function<void(const TempDir&)> make;
  std::vector<std::pair<int, rlim_t>> limits;
};

// Read whole, an endless device fills the memory: a program that tries is stopped at 4 GB,
// except under AddressSanitizer, which reserves far more address space than it uses.
#if defined(__SANITIZE_ADDRESS__)
const std::vector<std::pair<int, rlim_t>> kMemoryGuard = {};
#else
const std::vector<std::pair<int, rlim_t>> kMemoryGuard = {{RLIMIT_AS, rlim_t{4} << 30}};
#endif

TEST(BadCommandLine, FilesThatAreNoPlainFileOrTooLargeAreNotRead) {
  const std::vector<Made> files = {
      {"a directory", [](const TempDir& d) { fs::create_directory(d.File("it")); }, {}},
      {"an endless device", [](const TempDir& d) { fs::create_symlink("/dev/zero", d.File("it")); },
       kMemoryGuard},
      // A pipe nobody writes to would hold the program in its open.
      {"a pipe", [](const TempDir& d) { ASSERT_EQ(::mkfifo(d.File("it").c_str(), 0600), 0); }, {}},
      {"a file over 16 MB",
       [](const TempDir& d) {
         std::ofstream(d.File("it")).put('x');
         fs::resize_file(d.File("it"), 16 * 1024 * 1024 + 1);
       },
       {}},
  };
  const struct {
    const char* option;
    const char* message;
  } options[] = {
      {"--type", "vortzine: cannot read "},
      {"--pipe", "vortzine: cannot read "},
      {"--keys", "vortzine: cannot read key script "},
  };
  for (const Made& file : files) {
    for (const auto& option : options) {
      SCOPED_TRACE(std::string(option.option) + " on " + file.what);
      TempDir dir;
      file.make(dir);
      ExpectMessage(
          RunProgram(dir, {"--headless", option.option, dir.File("it")}, false, file.limits),
          option.message + dir.File("it"));
    }
  }
}

TEST(BadCommandLine, OutputsThatCannotBeWrittenAreReportedAtTheEnd) {
  // The whole tour's first seconds make more than the 64 KB the file-size limit lets through.
  const std::vector<std::pair<int, rlim_t>> small_files = {{RLIMIT_FSIZE, 64 * 1024}};
  const struct Case {
    const char* what;
    const char* option;
    std::string path;
    std::vector<std::pair<int, rlim_t>> limits;
    const char* reason;  // the system's own words
  } cases[] = {
      {"a full disk", "--record", "/dev/full", {}, "No space left on device"},
      {"a full disk", "--wav", "/dev/full", {}, "No space left on device"},
      {"a full disk",
       "--screen",
       "full.txt",
       {},
       "No space left on device"},  // a link to /dev/full
      {"a full disk", "--report", "/dev/full", {}, "No space left on device"},
      {"the file-size limit", "--record", "run.cast", small_files, "File too large"},
      {"the file-size limit", "--wav", "run.wav", small_files, "File too large"},
      {"a missing folder", "--record", "none/run.cast", {}, "No such file or directory"},
      {"a missing folder", "--report", "none/report.json", {}, "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " on " + c.what);
    TempDir dir;
    fs::create_symlink("/dev/full", dir.File("full.txt"));  // a name that says .txt
    const Outcome o =
        RunProgram(dir,
                   {"--headless", "--keys", fs::path(VZ_SOURCE_DIR) / "issue/tour.keys", "--max-ms",
                    "20000", c.option, c.path},
                   true, c.limits);
    ExpectMessage(o, "vortzine: cannot write " + c.path + ": " + c.reason);
  }
}

TEST(BadCommandLine, TwoOutputsOnOnePathAreRefusedAtStart) {
  const struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--record", "x", "--wav", "x"}, "vortzine: --wav and --record both write x"},
      {{"--screen", "x.txt", "--report", "./x.txt"},
       "vortzine: --screen and --report both write ./x.txt"},
      {{"--wav", "sub/../x", "--record", "x"}, "vortzine: --wav and --record both write x"},
      // Links to a file not made yet lead where the write would make it.
      {{"--record", "x", "--wav", "link"}, "vortzine: --wav and --record both write x"},
      {{"--wav", "sub/up", "--report", "x"}, "vortzine: --report and --wav both write sub/up"},
      {{"--screen", "chain.txt", "--record", "x.txt"},
       "vortzine: --screen and --record both write x.txt"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    fs::create_directory(dir.File("sub"));
    fs::create_symlink("x", dir.File("link"));
    fs::create_symlink("../x", dir.File("sub/up"));  // climbs from where the link is
    fs::create_symlink("link.txt", dir.File("chain.txt"));
    fs::create_symlink("x.txt", dir.File("link.txt"));
    std::vector<std::string> args = {"--headless"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome o = RunProgram(dir, args);
    ExpectMessage(o, c.message);
    EXPECT_FALSE(fs::exists(dir.File("x")));
    EXPECT_FALSE(fs::exists(dir.File("x.txt")));
  }
  // A device takes any number of writers.
  TempDir dir;
  EXPECT_EQ(
      RunProgram(dir, {"--headless", "--record", "/dev/null", "--wav", "/dev/null"}).exit_code, 0);
}

TEST(BadCommandLine, MillisecondsThatDoNotFitInNanosecondsAreRefused) {
  const std::string too_many = "9223372036855";  // the first that does not fit
  const struct Case {
    std::vector<std::string> args;
    std::string script;
    std::string message;
    int lines;
  } cases[] = {
      {{"--max-ms", too_many}, "", "vortzine: --max-ms takes at most 9223372036854 ms", 2},
      {{"--idle-ms", too_many}, "", "vortzine: --idle-ms takes at most 9223372036854 ms", 2},
      {{"--max-ms", "99999999999999999999999"},
       "",
       "vortzine: --max-ms takes at most 9223372036854 ms",
       2},
      {{},
       "+" + too_many,
       "vortzine: keys: a wait beyond 9223372036854 ms: '+" + too_many + "'",
       1},
      {{},
       "@" + too_many + ":x",
       "vortzine: keys: a time beyond 9223372036854 ms: '@" + too_many + ":x'",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TempDir dir;
    std::vector<std::string> args = {"--headless"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    if (!c.script.empty()) {
      std::ofstream(dir.File("keys")) << c.script;
      args.insert(args.end(), {"--keys", "keys"});
    }
    ExpectMessage(RunProgram(dir, args), c.message, c.lines);
  }
  // The longest ones that fit are taken, and a run with them ends as any other.
  TempDir dir;
  std::ofstream(dir.File("keys")) << "space +9223372036854 @9223372036854:x";
  const Outcome o = RunProgram(dir,
                               {"--headless", "--keys", "keys", "--idle-ms", "9223372036854",
                                "--max-ms", "3000", "--report", "report.json"},
                               true);
  EXPECT_EQ(o.exit_code, 0) << o.errors;
  // Stopped by the time limit, at the first look after it.
  EXPECT_NE(ReadFile(dir.File("report.json")).find("\"emulated_ms\": 30"), std::string::npos);
}

TEST(BadCommandLine, ControlBytesInMessagesAreShownAsEscapes) {
  const struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--issue", "x\x1b]0;PWNED\x07"},
       "vortzine: cannot use issue directory x\\x1b]0;PWNED\\x07: "},
      {{"--bogus\x1b[2J"}, "vortzine: unknown option '--bogus\\x1b[2J'"},
      {{"--headless", "--picture",
        "\x9b"
        "31m"},
       "vortzine: no picture '\\x9b31m'"},
      // U+009B, the eight-bit CSI, written in UTF-8.
      {{"--headless", "--type",
        "a\xc2\x9b"
        "b"},
       "vortzine: cannot read a\\xc2\\x9bb"},
      {{"--headless", "--keys", "\r\x1b[1A"}, "vortzine: cannot read key script \\x0d\\x1b[1A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TempDir dir;
    const Outcome o = RunProgram(dir, c.args);
    EXPECT_EQ(o.exit_code, 2);
    EXPECT_EQ(o.errors.rfind(c.message, 0), 0u) << o.errors;
    for (std::size_t i = 0; i < o.errors.size(); ++i) {
      const auto byte = static_cast<unsigned char>(o.errors[i]);
      EXPECT_FALSE((byte < 0x20 && byte != '\n') || byte == 0x7f || byte == 0x9b)
          << "byte " << i << " of " << o.errors;
    }
  }
  // Text that is not a control stays as it is.
  TempDir dir;
  EXPECT_EQ(RunProgram(dir, {"--headless", "--type", "caf\xc3\xa9"}).errors,
            "vortzine: cannot read caf\xc3\xa9\n");
}

}  // namespace
}  // namespace vz
