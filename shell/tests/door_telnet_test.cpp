// The real program as a telnet door on the real clock: callers served one process each by
// systemd-socket-activate, as a systemd socket unit with Accept=yes serves them, and a BBS's
// DOOR32.SYS door on a socket pair. What each caller receives is its screen; replayed into the
// program's own DOS ANSI driver it gives the magazine's cells, and rendered by ansilove (an
// outside renderer) the magazine's colours, cell by cell.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "machine/raster.h"
#include "shell/tests/door_caller.h"
#include "testing/child_process.h"
#include "testing/png_file.h"
#include "testing/test_files.h"

namespace vz {
namespace {

using namespace std::chrono_literals;
using testing::CallerActs;
using testing::CallerPlays;
using testing::CallerScreen;
using testing::Child;
using testing::ChildSetup;
using testing::Differences;
using testing::kEnter;
using testing::kEscape;
using testing::kLeft;
using testing::ReadPng;
using testing::Reference;
using testing::Step;
using testing::TelnetCaller;
using testing::Walk;

// A caller walking the magazine on its own thread of control: Advance() looks at the line once.
struct WalkingCaller {
  WalkingCaller(std::unique_ptr<TelnetCaller> c, bool utf8, std::vector<Step> s, bool scrolls)
      : caller(std::move(c)), screen(utf8), steps(std::move(s)) {
    acts = Walk(steps, scrolls, reached, failure);
  }
  void Advance() {
    if (!caller->Pump(5)) return;
    screen.Catch(caller->data());
    acts(*caller, screen);
  }
  bool Done() const { return reached == steps.size(); }

  std::unique_ptr<TelnetCaller> caller;
  CallerScreen screen;
  std::vector<Step> steps;
  std::size_t reached = 0;
  std::string failure;
  CallerActs acts;
};

struct Rgb {
  int r = 0, g = 0, b = 0;
};

// Each 9x16 cell's mean colour, row by row.
std::vector<Rgb> CellMeans(const RgbImage& image, int rows) {
  std::vector<Rgb> means;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      Rgb sum;
      for (int y = row * 16; y < row * 16 + 16; ++y) {
        for (int x = column * 9; x < column * 9 + 9; ++x) {
          const uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 3];
          sum.r += p[0];
          sum.g += p[1];
          sum.b += p[2];
        }
      }
      means.push_back(Rgb{sum.r / 144, sum.g / 144, sum.b / 144});
    }
  }
  return means;
}

// The colours each 9x16 cell shows, as 0xRRGGBB, in a sorted set.
std::vector<std::vector<uint32_t>> CellColours(const RgbImage& image, int rows) {
  std::vector<std::vector<uint32_t>> cells;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      std::vector<uint32_t> colours;
      for (int y = row * 16; y < row * 16 + 16; ++y) {
        for (int x = column * 9; x < column * 9 + 9; ++x) {
          const uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 3];
          const uint32_t rgb = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
          if (std::find(colours.begin(), colours.end(), rgb) == colours.end())
            colours.push_back(rgb);
        }
      }
      std::sort(colours.begin(), colours.end());
      cells.push_back(std::move(colours));
    }
  }
  return cells;
}

// The caller's bytes rendered by ansilove against the magazine's own picture: the cells that
// show other colours, or whose mean colours differ by more than `tolerance` in a channel
// (ansilove's VGA font draws a few glyphs a few pixels differently: the mean colour moves a
// little, the colours do not).
std::vector<std::string> AnsiloveDifferences(const testing::TempDir& dir, const std::string& data,
                                             const Frame& magazine, int tolerance) {
  std::ofstream(dir.File("caller.ans"), std::ios::binary) << data;
  const std::string command = "ansilove -q -b 9 -o " + dir.File("caller.png") + " " +
                              dir.File("caller.ans") + " > /dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return {"ansilove failed"};
  const std::optional<RgbImage> rendered = ReadPng(dir.File("caller.png"));
  if (!rendered || rendered->width != 720 || rendered->height < 16 * magazine.rows) {
    return {"ansilove drew no full screen"};
  }
  const RgbImage picture = RasteriseFrame(magazine);
  const std::vector<Rgb> got = CellMeans(*rendered, magazine.rows);
  const std::vector<Rgb> want = CellMeans(picture, magazine.rows);
  const auto got_colours = CellColours(*rendered, magazine.rows);
  const auto want_colours = CellColours(picture, magazine.rows);
  std::vector<std::string> out;
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (got_colours[i] != want_colours[i] && out.size() < 5) {
      out.push_back(std::to_string(i / kColumns + 1) + "/" + std::to_string(i % kColumns + 1) +
                    " shows other colours");
    }
    const int d = std::max({std::abs(got[i].r - want[i].r), std::abs(got[i].g - want[i].g),
                            std::abs(got[i].b - want[i].b)});
    if (d > tolerance && out.size() < 5) {
      out.push_back(std::to_string(i / kColumns + 1) + "/" + std::to_string(i % kColumns + 1) +
                    " off by " + std::to_string(d));
    }
  }
  return out;
}

const std::vector<Step>& WalkToCredits() {
  static const std::vector<Step> steps = {
      {"", 25, " ", false},  // the intro: its bars colour its rows as they pass
      {"space", 24, std::string(kEnter)},
      {"space enter", 25, std::string(kEnter)},
      {"space enter enter", 25, std::string(kEscape)},
      {"space enter enter esc", 25, std::string(kEscape)},
      {"space enter enter esc esc", 24, std::string(kLeft)},
      {"space enter enter esc esc left", 24, std::string(kEnter)},
      {"space enter enter esc esc left enter", 25, ""},
  };
  return steps;
}

// Whether a process is still there (a zombie counts as gone: it runs nothing).
bool Running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const std::size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

// Two callers at once, one process each: one walks the intro, a section, an article and Exit to
// the credits; the other reads an article, which ansilove renders in the magazine's colours,
// and hangs up in the middle of it.
TEST(DoorTelnet, CallersUnderSystemdSocketActivateWalkTheMagazine) {
  testing::TempDir dir;
  const int port = TelnetCaller::FreePort();
  const std::string log = dir.File("activate.log");
  const std::string listen = "127.0.0.1:" + std::to_string(port);
  ChildSetup listener;
  listener.stderr_path = log;  // where it says whom it started and how each ended
  Child activate = Child::Start({"/usr/bin/systemd-socket-activate", "--inetd", "-a", "-l", listen,
                                 VORTZINE_BINARY, "--door", "--issue", VZ_ISSUE_DIR},
                                listener);

  CallerPlays dos_like;
  dos_like.wraps_at_once = true;  // as the DOS driver the test replays into
  WalkingCaller walker(TelnetCaller::Connect(port, dos_like), false, WalkToCredits(), true);
  ASSERT_TRUE(walker.caller) << "no listener on " << listen;
  // The second caller's terminal keeps to its last column: the bottom-right cell is drawn. It
  // types its keys at once (the magazine keeps them in the BIOS ring) and, once its screen shows
  // the article the magazine shows, has ansilove render what it received.
  auto reader = TelnetCaller::Connect(port, CallerPlays{});
  ASSERT_TRUE(reader);
  CallerScreen reader_screen(false, /*keeps_last_column=*/true);
  Reference article("space enter enter");
  std::vector<std::string> ansilove = {"not compared"};
  std::string reader_failure = "no article";
  bool reader_typed = false, reader_hung_up = false;
  const auto deadline = std::chrono::steady_clock::now() + 90s;
  while (std::chrono::steady_clock::now() < deadline &&
         !(walker.caller->closed() && reader_hung_up)) {
    walker.Advance();
    if (reader_hung_up) continue;
    reader->Pump(5);
    if (!reader_typed && reader->data().find("\x1b[?7l") != std::string::npos) {
      std::string keys = " ";
      keys += kEnter;
      keys += kEnter;
      reader->Type(keys);
      reader_typed = true;
    } else if (reader_typed) {
      reader_screen.Catch(reader->data());
      const auto differences =
          Differences(reader_screen.pc(), article.session.pc(), 25, /*last_cell_scrolls=*/false);
      reader_failure = differences.empty() ? "" : differences.front();
      if (differences.empty()) {
        ansilove =
            AnsiloveDifferences(dir, reader->data(), article.session.pc().SnapshotFrame(), 16);
        reader->HangUp();
        reader_hung_up = true;
      }
    }
  }
  EXPECT_TRUE(walker.Done()) << walker.failure;
  EXPECT_TRUE(walker.caller->closed()) << "the door ended the walk";
  EXPECT_TRUE(reader_hung_up) << reader_failure;
  EXPECT_EQ(ansilove, std::vector<std::string>{});

  // The listener's log: each caller's process and how it ended.
  std::string text;
  std::map<int, std::string> codes;
  std::vector<int> spawned;
  const auto until = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < until) {
    text = testing::ReadFile(log);
    spawned.clear();
    codes.clear();
    const std::regex spawn("Spawned .* as PID ([0-9]+)"),
        died("Child ([0-9]+) died with code ([0-9]+)");
    for (std::sregex_iterator i(text.begin(), text.end(), spawn), end; i != end; ++i) {
      spawned.push_back(std::stoi((*i)[1]));
    }
    for (std::sregex_iterator i(text.begin(), text.end(), died), end; i != end; ++i) {
      codes[std::stoi((*i)[1])] = (*i)[2];
    }
    if (spawned.size() == 2 && codes.size() == 2) break;
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_EQ(spawned.size(), 2u) << text;
  EXPECT_EQ(codes[spawned[0]], "0") << "the credits; " << text;
  EXPECT_EQ(codes[spawned[1]], "5") << "a hang-up is a lost carrier; " << text;
  for (int pid : spawned) EXPECT_FALSE(Running(pid)) << pid;
  ::kill(activate.pid, SIGTERM);
  EXPECT_NE(activate.Wait(30s), -1);
}

// A BBS that launches doors with DOOR32.SYS: the telnet socket handed over as a descriptor.
TEST(DoorTelnet, ADoor32CallerOnASocketPairWalksToTheCredits) {
  testing::TempDir dir;
  constexpr int kHandle = 5;
  std::ofstream(dir.File("door32.sys"), std::ios::binary)
      << "2\r\n5\r\n38400\r\nLantern BBS 2.10\r\n17\r\nAda Q\r\nQuill\r\n30\r\n20\r\n1\r\n4\r\n";
  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
  ChildSetup setup;
  setup.descriptors = {{fds[0], kHandle}};
  setup.stderr_path = dir.File("errors");
  Child door =
      Child::Start({VORTZINE_BINARY, "--door32", dir.path(), "--issue", VZ_ISSUE_DIR}, setup);
  ::close(fds[0]);
  CallerPlays dos_like;
  dos_like.wraps_at_once = true;
  WalkingCaller walker(std::make_unique<TelnetCaller>(fds[1], dos_like), false, WalkToCredits(),
                       true);
  const auto deadline = std::chrono::steady_clock::now() + 90s;
  while (std::chrono::steady_clock::now() < deadline && !walker.caller->closed()) walker.Advance();
  EXPECT_TRUE(walker.Done()) << walker.failure;
  EXPECT_EQ(door.Wait(30s), 0);
  // Standard error holds the door's two lines for the caller, nothing else.
  const std::string errors = testing::ReadFile(dir.File("errors"));
  EXPECT_TRUE(
      std::regex_match(errors, std::regex("vortzine: a caller came: Quill on node 4, [^\n]*\n"
                                          "vortzine: a caller went: left through the "
                                          "credits, [^\n]*\n")))
      << errors;
}

}  // namespace
}  // namespace vz
