// The door for one caller, in this process on emulated time: the caller a telnet client on the
// other end of a socket pair, on a thread of its own, its screen the bytes it received drawn by
// the program's own DOS ANSI driver, compared with the magazine's own screen at that moment.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "formats/ansi_bbs.h"
#include "formats/cp437.h"
#include "host/door/door_front_end.h"
#include "output/tests/output_rig.h"
#include "shell/run_door.h"
#include "shell/tests/session.h"
#include "testing/telnet_caller.h"

namespace vz {
namespace {

using testing::CallerPlays;
using testing::TelnetCaller;

constexpr std::string_view kEnter = "\r\0";  // as telnet sends it: CR NUL
constexpr std::string_view kEscape = "\x1b";
constexpr std::string_view kLeft = "\x1b[D";

// What the caller sees: the bytes it received, drawn by the program's own DOS ANSI driver (UTF-8
// turned back into code page 437 first).
class CallerScreen {
 public:
  explicit CallerScreen(bool utf8) : utf8_(utf8) {}
  void Catch(const std::string& data) {
    std::string_view fresh = std::string_view(data).substr(fed_);
    fed_ = data.size();
    if (!utf8_) {
      rig_.Feed(fresh);
      return;
    }
    undecoded_ += fresh;
    std::size_t at = 0;
    std::string bytes;
    while (at < undecoded_.size()) {
      const auto lead = static_cast<unsigned char>(undecoded_[at]);
      const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
      if (at + length > undecoded_.size()) break;  // the rest comes with the next piece
      if (lead < 0x80) {                           // sequences and text as they are
        bytes += undecoded_[at++];
        continue;
      }
      const auto cp = NextUtf8(undecoded_, at);
      const auto byte = cp ? UnicodeToCp437(*cp) : std::nullopt;
      bytes += static_cast<char>(byte ? *byte : '?');
    }
    undecoded_.erase(0, at);
    rig_.Feed(bytes);
  }
  const Machine& pc() const { return rig_.t.pc; }

 private:
  bool utf8_ = false;
  std::size_t fed_ = 0;
  std::string undecoded_;
  testing::OutputRig rig_;
};

// The cells where the caller's screen does not show what the magazine's does, as "row/column"
// (at most a few): the glyph as a caller's line carries it, its background, and its foreground
// where the glyph shows one. The bottom-right cell of a caller whose terminal would scroll
// there shows only its background.
std::vector<std::string> Differences(const Machine& caller, const Machine& magazine, int rows,
                                     bool last_cell_scrolls, bool colours = true,
                                     bool ice = false) {
  // Bit 7 goes with the background where it brightens it.
  const uint8_t fg_bits = ice ? 0x0F : 0x8F;
  const uint8_t bg_bits = ice ? 0xF0 : 0x70;
  std::vector<std::string> out;
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const uint8_t want = LineByteForCell(magazine.CharAt(column, row));
      const uint8_t want_attr = magazine.AttrAt(column, row);
      const uint8_t got = caller.CharAt(column, row);
      const uint8_t got_attr = caller.AttrAt(column, row);
      const bool last = column == kColumns && row == rows && last_cell_scrolls;
      const bool blank = want == ' ' || want == 0xFF || want == 0 || last;
      const bool full_block = want == 0xDB && !last;  // shows no background
      const bool same = (last || got == want || (blank && (got == ' ' || got == 0))) &&
                        (!colours || full_block || (got_attr & bg_bits) == (want_attr & bg_bits)) &&
                        (!colours || blank || (got_attr & fg_bits) == (want_attr & fg_bits));
      if (!same && out.size() < 5) {
        out.push_back(std::to_string(row) + "/" + std::to_string(column) + " '" +
                      std::string(1, static_cast<char>(got)) + "' " + std::to_string(got_attr) +
                      " for '" + std::string(1, static_cast<char>(want)) + "' " +
                      std::to_string(want_attr));
      }
    }
  }
  return out;
}

// The magazine's own screen after a key script, headless.
struct Reference {
  explicit Reference(const std::string& keys) : session(keys) {}
  testing::Session session;
};

struct DoorRun {
  int exit_code = -1;
  std::string data;
  DoorStats stats;
  CallerTerminal caller;
  ColourDepth depth = ColourDepth::kAnsiBbs;
  GlyphEncoding encoding = GlyphEncoding::kCp437;
  double wall_seconds = 0;
};

// The caller's part: called after each look at the line with the caller and its screen; returns
// false to hang up. Without it the caller only reads.
using CallerActs = std::function<bool(TelnetCaller&, CallerScreen&)>;

DoorRun RunCaller(const CallerPlays& plays, DoorOptions options, CallerActs acts,
                  bool caller_reads = true) {
  int fds[2];
  EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
  options.in_fd = options.out_fd = fds[0];
  options.kind = LineKind::kSocket;
  options.telnet = true;
  DoorRun run;
  const auto started = std::chrono::steady_clock::now();
  std::atomic<bool> door_done = false;
  std::thread caller_thread([&, fd = fds[1]] {
    TelnetCaller caller(fd, plays);
    CallerScreen screen(plays.utf8);
    if (!caller_reads) {
      // Answers the greeting, then reads nothing more until the door has ended.
      for (int i = 0; i < 100 && caller.data().find("\x1b[?7l") == std::string::npos; ++i) {
        caller.Pump(20);
      }
      while (!door_done) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } else {
      // However the walk goes, the caller hangs up in the end.
      const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (caller.Pump(5) && std::chrono::steady_clock::now() < give_up) {
        screen.Catch(caller.data());
        if (acts && !acts(caller, screen)) {
          caller.HangUp();
          break;
        }
      }
    }
    caller.HangUp();
    run.data = caller.data();
  });
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(VZ_ISSUE_DIR);
  {
    DoorFrontEnd door(options);
    if (const std::optional<int> code = door.Greet()) {
      run.exit_code = *code;
    } else {
      run.exit_code = RunMagazineForCaller(door, ClockKind::kVirtual);
    }
    run.stats = door.stats();
    run.caller = door.caller();
    run.depth = door.depth();
    run.encoding = door.encoding();
  }
  std::filesystem::current_path(before);
  door_done = true;
  ::close(fds[0]);
  caller_thread.join();
  run.wall_seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return run;
}

// A walk of the magazine as a caller makes it: each key typed once the caller's screen shows
// what the magazine showed headless before that key.
struct Step {
  std::string reference_keys;  // the headless keys that bring the magazine to this screen
  int rows;                    // rows compared (the main menu's marquee row moves)
  std::string type;            // then typed
  bool colours = true;         // the intro's raster bars colour its rows as they pass
};

CallerActs Walk(const std::vector<Step>& steps, bool last_cell_scrolls, std::size_t& reached,
                std::string& failure, bool ice = false) {
  auto references = std::make_shared<std::vector<std::unique_ptr<Reference>>>();
  for (const Step& step : steps)
    references->push_back(std::make_unique<Reference>(step.reference_keys));
  return [=, &reached, &failure](TelnetCaller& caller, CallerScreen& screen) {
    if (reached == steps.size()) return true;  // the last step: wait for the door to end
    const Step& step = steps[reached];
    const auto differences = Differences(screen.pc(), (*references)[reached]->session.pc(),
                                         step.rows, last_cell_scrolls, step.colours, ice);
    if (!differences.empty()) {
      failure = step.reference_keys + ": " + differences.front();
      return true;
    }
    failure.clear();
    caller.Type(step.type);
    ++reached;
    return true;
  };
}

CallerPlays DosLikeCaller() {
  CallerPlays plays;
  plays.wraps_at_once = true;  // as the DOS driver that draws the caller's screen here
  return plays;
}

TEST(DoorSession, TheCallerSeesTheMagazineCellByCellThroughTheWalk) {
  const std::vector<Step> steps = {
      {"", 25, " ", false},                             // the intro
      {"space", 24, std::string(kEnter)},               // the main menu, LanternBBS lit
      {"space enter", 25, std::string(kEnter)},         // the section menu
      {"space enter enter", 25, std::string(kEscape)},  // the first article
      {"space enter enter esc", 25, std::string(kEscape)},
      {"space enter enter esc esc", 24, std::string(kLeft)},
      {"space enter enter esc esc left", 24, std::string(kEnter)},
      {"space enter enter esc esc left enter", 25, ""},  // the credits, as the program ends
  };
  std::size_t reached = 0;
  std::string failure;
  const DoorRun run = RunCaller(DosLikeCaller(), {}, Walk(steps, true, reached, failure));
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(reached, steps.size()) << failure;
  // The end: the caller's last screen is the credits the magazine left.
  CallerScreen last(false);
  last.Catch(run.data);
  Reference credits(steps.back().reference_keys);
  EXPECT_EQ(Differences(last.pc(), credits.session.pc(), 25, true), std::vector<std::string>{});
  EXPECT_EQ(run.depth, ColourDepth::kAnsiBbs);
  EXPECT_EQ(run.encoding, GlyphEncoding::kCp437);
  EXPECT_TRUE(run.data.ends_with("\x1b[0m\x1b[?7h\x1b[?25h")) << "the terminal given back";
}

// A caller whose terminal takes UTF-8 gets the glyphs as UTF-8; one that says SGR 5 brightens
// backgrounds gets iCE colours.
TEST(DoorSession, AUtf8CallerGetsTheSameScreenInUtf8) {
  CallerPlays plays = DosLikeCaller();
  plays.utf8 = true;
  plays.ice = true;
  const std::vector<Step> steps = {
      {"", 25, " ", false},
      {"space", 24, std::string(kEnter)},
      {"space enter", 25, std::string(kEnter)},
      {"space enter enter", 25, ""},
  };
  std::size_t reached = 0;
  std::string failure;
  const CallerActs walk = Walk(steps, true, reached, failure, /*ice=*/true);
  const DoorRun run = RunCaller(plays, {}, [&](TelnetCaller& caller, CallerScreen& screen) {
    walk(caller, screen);
    return reached < steps.size();  // hangs up on the article
  });
  EXPECT_EQ(reached, steps.size()) << failure;
  EXPECT_EQ(run.exit_code, kExitCodeForLostCaller);
  EXPECT_EQ(run.encoding, GlyphEncoding::kUtf8);
  EXPECT_EQ(run.depth, ColourDepth::kAnsiBbsIce);
  EXPECT_NE(run.data.find("\xE2\x95\x90"), std::string::npos) << "U+2550 for byte 205";
}

TEST(DoorSession, TheGreetingFindsOutWhatTheCallersTerminalIs) {
  struct Case {
    bool utf8, wraps, ice, answers;
  };
  const Case cases[] = {
      {false, false, false, true},
      {true, true, false, true},
      {false, true, true, true},
      {false, false, false, false},  // no answers: code page 437, and the last cell not written
  };
  for (const Case& c : cases) {
    CallerPlays plays;
    plays.utf8 = c.utf8;
    plays.wraps_at_once = c.wraps;
    plays.ice = c.ice;
    plays.answers = c.answers;
    const auto started = std::chrono::steady_clock::now();
    const DoorRun run = RunCaller(plays, {}, [&](TelnetCaller& caller, CallerScreen&) {
      // Hangs up once the first frame comes: the greeting is over.
      const std::size_t questions = caller.data().find("\x1b[?7l");
      return questions == std::string::npos ||
             caller.data().find("\x1b[2J", questions) == std::string::npos;
    });
    EXPECT_EQ(run.caller.answered, c.answers);
    EXPECT_EQ(run.caller.utf8, c.utf8 && c.answers);
    EXPECT_EQ(run.caller.last_cell_scrolls, c.wraps || !c.answers);
    EXPECT_EQ(run.caller.ice, c.ice);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (c.answers) {
      EXPECT_LT(seconds, 1.5) << "no waiting once the answers are in";
    } else {
      EXPECT_GE(seconds, 1.9) << "the answers are waited for";
      EXPECT_LT(seconds, 4.0);
    }
  }
}

TEST(DoorSession, TheTelnetOptionsAreAskedFor) {
  bool will_echo = false, will_sga = false, will_binary = false, do_binary = false, do_naws = false,
       do_ttype = false;
  RunCaller(DosLikeCaller(), {}, [&](TelnetCaller& caller, CallerScreen&) {
    will_echo = caller.DoorWill(1);
    will_sga = caller.DoorWill(3);
    will_binary = caller.DoorWill(0);
    do_binary = caller.DoorDo(0);
    do_naws = caller.DoorDo(31);
    do_ttype = caller.DoorDo(24);
    return caller.data().find("\x1b[?7l") == std::string::npos;
  });
  EXPECT_TRUE(will_echo && will_sga && will_binary && do_binary && do_naws && do_ttype);
}

// When the caller's time runs out the notice shows for a few seconds across the bottom row,
// then the magazine ends through its exit page: the credits, exit code 0.
TEST(DoorSession, WhenTheTimeIsUpTheMagazineEndsThroughItsCredits) {
  DoorOptions options;
  options.user = "Quill";
  options.time_left_ns = 60'000'000'000;
  const DoorRun run = RunCaller(DosLikeCaller(), options, [](TelnetCaller& caller, CallerScreen&) {
    // Reads the intro, the menu and a section until the time is up.
    if (caller.data().size() > 1000 && caller.data().find("Velvet") == std::string::npos) {
      caller.Type(" ");
    }
    return true;
  });
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.data.find("Your time on the BBS is up, Quill - Vortzine closes with its credits"),
            std::string::npos);
  CallerScreen last(false);
  last.Catch(run.data);
  Reference credits("space left enter");
  EXPECT_EQ(Differences(last.pc(), credits.session.pc(), 25, true), std::vector<std::string>{});
}

// A caller who takes nothing ends the program with the carrier code once the line has taken
// nothing for the time allowed; the magazine kept running meanwhile, dropping frames.
TEST(DoorSession, ACallerWhoTakesNothingIsLost) {
  DoorOptions options;
  options.stuck_line_ns = 300'000'000;
  const DoorRun run = RunCaller(DosLikeCaller(), options, nullptr, /*caller_reads=*/false);
  EXPECT_EQ(run.exit_code, kExitCodeForLostCaller);
  EXPECT_GT(run.stats.frames_skipped, 100u);
  EXPECT_LT(run.wall_seconds, 20.0);
}

TEST(DoorSession, CtrlCAndInterruptProcessAreCtrlBreak) {
  for (const bool telnet_command : {false, true}) {
    const DoorRun run = RunCaller(DosLikeCaller(), {}, [&](TelnetCaller& caller, CallerScreen&) {
      if (caller.data().find("\x1b[?7l") != std::string::npos && caller.data().size() > 2000) {
        if (telnet_command) {
          caller.Command(244);  // IAC IP
        } else {
          caller.Type("\x03");
        }
      }
      return true;
    });
    EXPECT_EQ(run.exit_code, 255) << telnet_command;
  }
}

// A window smaller than 80x25 gets the notice, and the keys typed meanwhile wait behind it
// until the caller makes the window large enough.
TEST(DoorSession, ASmallWindowGetsTheNoticeAndTheKeysWait) {
  CallerPlays plays = DosLikeCaller();
  plays.columns = 70;
  plays.rows = 20;
  int phase = 0;
  Reference menu("space");
  std::string failure;
  const DoorRun run = RunCaller(plays, {}, [&](TelnetCaller& caller, CallerScreen& screen) {
    const bool notice =
        caller.data().find("Vortzine needs an 80x25 terminal - this one is 70x20") !=
        std::string::npos;
    if (phase == 0 && notice) {
      caller.Type(" ");  // ends the intro, once the window is large enough
      caller.Resize(80, 25);
      phase = 1;
    } else if (phase == 1) {
      const auto differences = Differences(screen.pc(), menu.session.pc(), 24, true);
      failure = differences.empty() ? "" : differences.front();
      if (differences.empty()) return false;
    }
    return true;
  });
  EXPECT_EQ(phase, 1);
  EXPECT_EQ(failure, "");
  EXPECT_EQ(run.exit_code, kExitCodeForLostCaller);
}

// The slideshow's 50-line pictures on a caller's 80x25 screen: the notice offers the page cut,
// and a key shows it so, without the magazine seeing that key.
TEST(DoorSession, ATallPageOnA25RowScreenIsShownCutOnceAKeySaysSo) {
  const std::string to_slideshow = "space right enter down down down enter";
  Reference slide(to_slideshow);
  ASSERT_EQ(slide.session.pc().ConsoleRows(), 50);
  const std::vector<std::string> keys = {" ",      "\x1b[C", std::string(kEnter), "\x1b[B",
                                         "\x1b[B", "\x1b[B", std::string(kEnter)};
  std::size_t typed = 0;
  bool offered = false;
  std::string failure = "not reached";
  const DoorRun run =
      RunCaller(DosLikeCaller(), {}, [&](TelnetCaller& caller, CallerScreen& screen) {
        if (typed < keys.size()) {
          // All at once: the BIOS ring keeps them for the magazine.
          caller.Type(keys[typed++]);
          return true;
        }
        if (!offered) {
          offered = caller.data().find("Any key shows this 50-line page cut to 25 rows") !=
                    std::string::npos;
          if (offered) caller.Type(" ");
          return true;
        }
        const auto differences = Differences(screen.pc(), slide.session.pc(), 24, true);
        failure = differences.empty() ? "" : differences.front();
        return !differences.empty();
      });
  EXPECT_TRUE(offered);
  EXPECT_EQ(failure, "") << "the top 24 rows of the first picture";
  EXPECT_EQ(run.exit_code, kExitCodeForLostCaller);
}

}  // namespace
}  // namespace vz
