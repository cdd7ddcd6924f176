// The door for one caller, in this process on emulated time: the caller a telnet client on the
// other end of a socket pair, on a thread of its own, its screen the bytes it received drawn by
// the program's own DOS ANSI driver, compared with the magazine's own screen at that moment.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#if VZ_HAS_VTERM
#include <vterm.h>
#endif

#include "host/door/door_front_end.h"
#include "shell/run_door.h"
#include "shell/shelf_folders.h"
#include "shell/tests/door_caller.h"
#include "shell/tests/session.h"

namespace vz {
namespace {

using testing::CallerActs;
using testing::CallerPlays;
using testing::CallerScreen;
using testing::Differences;
using testing::Reference;
using testing::Step;
using testing::TelnetCaller;
using testing::Walk;

using testing::kEnter;
using testing::kEscape;
using testing::kLeft;

struct DoorRun {
  int exit_code = -1;
  std::string data;
  DoorStats stats;
  CallerTerminal caller;
  ColourDepth depth = ColourDepth::kAnsiBbs;
  GlyphEncoding encoding = GlyphEncoding::kCp437;
  double wall_seconds = 0;
};

// However a run goes, its caller hangs up by then: far beyond what a run takes, however busy
// the machine and however slow a sanitizer's build.
constexpr auto kHangGuard = std::chrono::seconds(180);

DoorRun RunCaller(const CallerPlays& plays, DoorOptions options, CallerActs acts,
                  bool caller_reads = true, const std::vector<ShelfIssue>* shelf = nullptr) {
  int fds[2];
  EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
  if (!caller_reads) {
    // The smallest line the kernel allows: the first screens fill it, however slowly the
    // magazine draws them.
    const int bytes = 1;
    EXPECT_EQ(::setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes), 0);
  }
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
      // Answers the greeting and reads until the first screen starts to come, then nothing
      // more until the door has ended.
      const auto give_up = std::chrono::steady_clock::now() + kHangGuard;
      while (!FirstFrameCame(caller) && std::chrono::steady_clock::now() < give_up) {
        if (!caller.Pump(20)) break;
      }
      while (!door_done) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } else {
      const auto give_up = std::chrono::steady_clock::now() + kHangGuard;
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
      run.exit_code = shelf ? RunShelfForCaller(door, *shelf, ClockKind::kVirtual)
                            : RunMagazineForCaller(door, BuiltInIssue(), ClockKind::kVirtual);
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
  EXPECT_EQ(run.exit_code, kExitCarrierLost);
  EXPECT_EQ(run.encoding, GlyphEncoding::kUtf8);
  EXPECT_EQ(run.depth, ColourDepth::kAnsiBbsIce);
  EXPECT_NE(run.data.find("\xE2\x95\x90"), std::string::npos) << "U+2550 for byte 205";
}

TEST(DoorSession, TheGreetingFindsOutWhatTheCallersTerminalIs) {
  struct Case {
    bool utf8, wraps, ice, answers;
    const char* terminal_type = "ANSI";
  };
  const Case cases[] = {
      {false, false, false, true},
      {true, true, false, true},
      {false, true, true, true},
      {false, false, false, false},  // no answers: code page 437, and the last cell not written
      {true, false, false, false, "xterm-256color"},  // no answers: UTF-8 by its name
      {true, false, false, true, "ANSI"},             // the answers go before the name
  };
  for (const Case& c : cases) {
    CallerPlays plays;
    plays.terminal_type = c.terminal_type;
    plays.utf8 = c.utf8;
    plays.wraps_at_once = c.wraps;
    plays.ice = c.ice;
    plays.answers = c.answers;
    const DoorRun run = RunCaller(plays, {}, [&](TelnetCaller& caller, CallerScreen&) {
      return !FirstFrameCame(caller);  // hangs up then: the greeting is over
    });
    EXPECT_EQ(run.caller.answered, c.answers);
    EXPECT_EQ(run.caller.utf8, c.utf8) << c.terminal_type;
    EXPECT_EQ(run.caller.last_cell_scrolls, c.wraps || !c.answers);
    EXPECT_EQ(run.caller.ice, c.ice);
    // No waiting once the answers are in; without them, the whole wait.
    EXPECT_EQ(run.stats.greeting, c.answers ? GreetingEnd::kAnswered : GreetingEnd::kTimedOut)
        << (c.answers ? "the answers end the wait" : "the wait runs out");
    if (!c.answers) {
      EXPECT_GE(run.wall_seconds, 1.9) << "the answers are waited for";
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
// then the magazine ends through its exit page: the credits, exit code 0. A handle too long
// for the row is shortened with an ellipsis.
TEST(DoorSession, WhenTheTimeIsUpTheMagazineEndsThroughItsCredits) {
  const struct {
    std::string user, shown;
  } cases[] = {
      {"Quill", "Quill"},
      {"Bartholomew the Magnificent of Node 7", "Bartholomew ..."},
  };
  for (const auto& c : cases) {
    DoorOptions options;
    options.user = c.user;
    options.time_left_ns = 60'000'000'000;
    const DoorRun run =
        RunCaller(DosLikeCaller(), options, [](TelnetCaller& caller, CallerScreen&) {
          // Reads the intro, the menu and a section until the time is up.
          if (caller.data().size() > 1000 && caller.data().find("Velvet") == std::string::npos) {
            caller.Type(" ");
          }
          return true;
        });
    EXPECT_EQ(run.exit_code, 0);
    const std::string notice =
        "Your time on the BBS is up, " + c.shown + " - Vortzine closes with its credits";
    EXPECT_NE(run.data.find(notice), std::string::npos) << c.user;
    EXPECT_LE(notice.size(), 78u);
    CallerScreen last(false);
    last.Catch(run.data);
    Reference credits("space left enter");
    EXPECT_EQ(Differences(last.pc(), credits.session.pc(), 25, true), std::vector<std::string>{});
  }
}

// A caller who presses no key for the idle limit is told on the bottom row, then the magazine
// ends through its exit page as at time up; a key before the limit starts it again.
TEST(DoorSession, AnIdleCallerIsToldThenLeftAtTheCredits) {
  DoorOptions options;
  options.user = "Quill";
  options.idle_ns = 60'000'000'000;
  bool typed_late = false;
  const DoorRun run = RunCaller(DosLikeCaller(), options, [&](TelnetCaller& caller, CallerScreen&) {
    // Into a section, then once more when the notice shows, then nothing.
    const std::string& data = caller.data();
    if (data.size() > 1000 && data.find("Velvet") == std::string::npos) caller.Type(" ");
    if (!typed_late && data.find("Still there, Quill?") != std::string::npos) {
      caller.Type("\x1b[B");  // a key the section's page takes without leaving
      typed_late = true;
    }
    return true;
  });
  EXPECT_EQ(run.exit_code, 0);
  const std::string notice = "Still there, Quill? Press a key, or Vortzine closes in 30 seconds";
  const std::size_t first = run.data.find(notice);
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(run.data.find(notice, first + notice.size()), std::string::npos)
      << "shown again once the key's minute ran on";
  CallerScreen last(false);
  last.Catch(run.data);
  Reference credits("space left enter");
  EXPECT_EQ(Differences(last.pc(), credits.session.pc(), 25, true), std::vector<std::string>{});
}

// A caller who takes nothing ends the program with the carrier code once the line has taken
// nothing for the time allowed; the magazine kept running meanwhile, dropping frames.
TEST(DoorSession, ACallerWhoTakesNothingIsLost) {
  DoorOptions options;
  options.stuck_caller_ms = 300;
  const DoorRun run = RunCaller(DosLikeCaller(), options, nullptr, /*caller_reads=*/false);
  EXPECT_EQ(run.exit_code, kExitCarrierLost);
  EXPECT_GT(run.stats.frames_skipped, 0u);
  EXPECT_LT(run.wall_seconds, 30.0) << "the time allowed, not the minute a caller otherwise gets";
}

#if VZ_HAS_VTERM
// A caller whose terminal has a light theme (black on white by default): what the door sent,
// played into libvterm, shows black wherever the magazine's screen is black, never the
// terminal's own white.
TEST(DoorSession, ALightThemedTerminalSeesBlackWhereTheMagazineIsBlack) {
  const DoorRun run = RunCaller(DosLikeCaller(), {}, [](TelnetCaller& caller, CallerScreen&) {
    if (caller.data().size() > 1000 && caller.data().find("Velvet") == std::string::npos) {
      caller.Type(" ");  // on through the intro to the menu
    }
    return caller.data().find("Velvet") == std::string::npos || caller.data().size() < 300'000;
  });
  VTerm* vt = vterm_new(25, 80);
  VTermScreen* screen = vterm_obtain_screen(vt);
  vterm_screen_reset(screen, 1);
  VTermColor black_ink{}, white_paper{};
  vterm_color_rgb(&black_ink, 0, 0, 0);
  vterm_color_rgb(&white_paper, 255, 255, 255);
  vterm_state_set_default_colors(vterm_obtain_state(vt), &black_ink, &white_paper);
  vterm_input_write(vt, run.data.data(), run.data.size());
  CallerScreen magazine(false);
  magazine.Catch(run.data);
  int black_cells = 0;
  std::vector<std::string> white;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      if ((magazine.pc().AttrAt(column, row) & 0x70) != 0) continue;
      ++black_cells;
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen, VTermPos{row - 1, column - 1}, &cell);
      VTermColor bg = cell.bg;
      vterm_screen_convert_color_to_rgb(screen, &bg);
      if (bg.rgb.red != 0 || bg.rgb.green != 0 || bg.rgb.blue != 0) {
        white.push_back(std::to_string(column) + "," + std::to_string(row));
      }
    }
  }
  vterm_free(vt);
  EXPECT_GT(black_cells, 500) << "a screen with black on it";
  EXPECT_EQ(white, std::vector<std::string>{});
}
#endif

// A caller's flood (a paste without end) is taken a kilobyte a frame: the magazine goes on, and
// what the BIOS ring cannot hold is dropped.
TEST(DoorSession, AFloodIsTakenAKilobyteAFrame) {
  bool flooded = false;
  const DoorRun run = RunCaller(DosLikeCaller(), {}, [&](TelnetCaller& caller, CallerScreen&) {
    if (!flooded && caller.data().find("\x1b[?7l") != std::string::npos) {
      caller.Type(std::string(256 * 1024, 'x'));
      flooded = true;
    }
    return caller.data().size() < 600'000;  // the magazine keeps drawing meanwhile
  });
  EXPECT_TRUE(flooded);
  EXPECT_EQ(run.exit_code, kExitCarrierLost);
  EXPECT_GT(run.stats.frames_drawn, 10u);
  EXPECT_LE(run.stats.bytes_read, (run.stats.frames + 40) * kInputBytesPerFrame);
}

// Ctrl-C ends the door as Ctrl-Break; the caller is left with the screen from before it,
// without DOS's ^C or the scroll after it.
TEST(DoorSession, CtrlCAndInterruptProcessAreCtrlBreak) {
  Reference menu("space");
  for (const bool telnet_command : {false, true}) {
    bool typed = false;
    const DoorRun run =
        RunCaller(DosLikeCaller(), {}, [&](TelnetCaller& caller, CallerScreen& screen) {
          if (!typed) {
            if (FirstFrameCame(caller)) caller.Type(" ");
            typed = FirstFrameCame(caller);
            return true;
          }
          if (Differences(screen.pc(), menu.session.pc(), 24, true).empty()) {
            if (telnet_command) {
              caller.Command(244);  // IAC IP
            } else {
              caller.Type("\x03");
            }
          }
          return true;
        });
    EXPECT_EQ(run.exit_code, 255) << telnet_command;
    CallerScreen last(false);
    last.Catch(run.data);
    EXPECT_EQ(Differences(last.pc(), menu.session.pc(), 24, true), std::vector<std::string>{})
        << telnet_command;
  }
}

// A window smaller than 80x25 gets the notice, which says what to do, and the keys typed at it
// go nowhere: once the window is large enough the intro still waits for its key. (The second
// size's notice shows that the door has read the keys typed before it.)
TEST(DoorSession, ASmallWindowGetsTheNoticeAndTheKeysTypedAtItGoNowhere) {
  CallerPlays plays = DosLikeCaller();
  plays.columns = 70;
  plays.rows = 20;
  int phase = 0;
  int intro_looks = 0;
  Reference intro("");
  Reference menu("space");
  std::string failure = "not reached";
  const DoorRun run = RunCaller(plays, {}, [&](TelnetCaller& caller, CallerScreen& screen) {
    const auto shows = [&](std::string_view text) {
      return caller.data().find(text) != std::string::npos;
    };
    if (phase == 0 && shows("Vortzine needs an 80x24 terminal - this one is 70x20") &&
        shows("Make your terminal's window at least 80x24") && shows("Ctrl-C quits")) {
      caller.Type(std::string(" \x1bq") + std::string(kEnter));
      caller.Resize(70, 21);
      phase = 1;
    } else if (phase == 1 && shows("this one is 70x21")) {
      caller.Resize(80, 25);
      phase = 2;
    } else if (phase == 2) {
      // The intro, glyph for glyph (its raster bars change only colours), and it stays.
      const auto differences = Differences(screen.pc(), intro.session.pc(), 25, true, false);
      if (differences.empty()) {
        if (++intro_looks == 300) {
          caller.Type(" ");
          phase = 3;
        }
      } else if (intro_looks > 0) {
        failure = "the intro went: " + differences.front();
        return false;
      }
    } else if (phase == 3) {
      const auto differences = Differences(screen.pc(), menu.session.pc(), 24, true);
      failure = differences.empty() ? "" : differences.front();
      if (differences.empty()) return false;
    }
    return true;
  });
  EXPECT_EQ(phase, 3);
  EXPECT_EQ(failure, "");
  EXPECT_EQ(run.exit_code, kExitCarrierLost);
}

std::string RowText(const Machine& pc, int row) {
  std::string text;
  for (int column = 1; column <= kColumns; ++column) {
    text += static_cast<char>(pc.CharAt(column, row));
  }
  return text;
}

// The caller's 24 rows against the magazine's 25 with one row left out, glyphs only: a row that
// carries nothing (one glyph across, or the row above again), never the top or the bottom row.
// Where the marquee moves on the bottom row, that row is only looked at for the marquee's being
// there (it matches the reference at one frame of its run, which a look may not see). Empty when
// they match, else where they first differ.
std::string DiffersLeavingOutARow(const Machine& caller, const Machine& magazine,
                                  bool marquee_moves) {
  const auto glyph = [&](int column, int row) {
    return LineByteForCell(magazine.CharAt(column, row));
  };
  const auto carries_nothing = [&](int row) {
    bool uniform = true;
    bool repeats = true;
    for (int column = 1; column <= kColumns; ++column) {
      uniform = uniform && glyph(column, row) == glyph(1, row);
      repeats = repeats && glyph(column, row) == glyph(column, row - 1);
    }
    return uniform || repeats;
  };
  if (marquee_moves) {
    // Something on the caller's bottom row, and not the magazine's row above the marquee.
    bool shown = false;
    bool row_above = true;
    for (int column = 1; column <= kColumns; ++column) {
      shown = shown || caller.CharAt(column, kBaseRows - 1) != ' ';
      row_above = row_above && caller.CharAt(column, kBaseRows - 1) == glyph(column, kBaseRows - 1);
    }
    if (!shown || row_above) return "no marquee on the bottom row";
  }
  const int rows_compared = marquee_moves ? kBaseRows - 2 : kBaseRows - 1;
  std::string first_difference = "no row left out carries nothing";
  for (int left_out = 2; left_out < kBaseRows; ++left_out) {
    if (!carries_nothing(left_out)) continue;
    std::string difference;
    for (int row = 1; row <= rows_compared && difference.empty(); ++row) {
      const int from = row < left_out ? row : row + 1;
      for (int column = 1; column <= kColumns && difference.empty(); ++column) {
        // The bottom-right cell is left blank on a caller whose terminal would scroll there.
        const bool last = row == kBaseRows - 1 && column == kColumns;
        if (!last && caller.CharAt(column, row) != glyph(column, from)) {
          difference = "row " + std::to_string(row) + " column " + std::to_string(column);
        }
      }
    }
    if (difference.empty()) return "";
    if (first_difference.starts_with("no row")) first_difference = difference;
  }
  return first_difference;
}

// An 80x24 caller (most terminals' default) reads the magazine with one row left out, one that
// carries nothing: the bars, the marquee and every line of an article stay in view.
TEST(DoorSession, An80x24CallerWalksToAnArticleAndReadsIt) {
  CallerPlays plays = DosLikeCaller();
  plays.rows = 24;
  const struct Look {
    const char* reference_keys;
    std::string type;
    bool marquee_moves = false;
  } looks[] = {
      {"space", std::string(kEnter), true}, {"space enter", std::string(kEnter)},
      {"space enter enter", "\x1b[6~"},     {"space enter enter pgdn", "\x1b[6~"},
      {"space enter enter pgdn pgdn", ""},
  };
  std::vector<std::unique_ptr<Reference>> references;
  for (const Look& look : looks)
    references.push_back(std::make_unique<Reference>(look.reference_keys));
  std::size_t reached = 0;
  std::string failure = "not reached";
  bool typed_intro_key = false;
  const DoorRun run = RunCaller(plays, {}, [&](TelnetCaller& caller, CallerScreen& screen) {
    if (caller.data().find("needs an 80x") != std::string::npos) {
      failure = "the notice";
      return false;
    }
    if (!typed_intro_key) {
      if (FirstFrameCame(caller)) caller.Type(" ");
      typed_intro_key = FirstFrameCame(caller);
      return true;
    }
    failure = DiffersLeavingOutARow(screen.pc(), references[reached]->session.pc(),
                                    looks[reached].marquee_moves);
    if (!failure.empty()) {
      failure = std::string(looks[reached].reference_keys) + ": " + failure;
      return true;
    }
    caller.Type(looks[reached].type);
    return ++reached < std::size(looks);
  });
  EXPECT_EQ(reached, std::size(looks)) << failure;
  EXPECT_EQ(run.exit_code, kExitCarrierLost);
}

// A caller wider than the page gets it centred: every move of the cursor after the greeting
// lands in the 80 columns from column 27 of 132, and the page's left edge is drawn.
TEST(DoorSession, A132ColumnCallersScreenIsCentred) {
  CallerPlays plays = DosLikeCaller();
  plays.columns = 132;
  Reference menu("space");
  bool typed = false;
  const DoorRun run = RunCaller(plays, {}, [&](TelnetCaller& caller, CallerScreen&) {
    if (!typed && FirstFrameCame(caller)) {
      caller.Type(" ");
      typed = true;
    }
    return caller.data().find("LanternBBS") == std::string::npos;  // the main menu drawn
  });
  const std::size_t greeted = run.data.find("\x1b[2J", run.data.rfind("\x1b[6n"));
  ASSERT_NE(greeted, std::string::npos);
  int moves = 0;
  int at_left_edge = 0;
  std::string outside;
  for (std::size_t at = run.data.find("\x1b[", greeted); at != std::string::npos;
       at = run.data.find("\x1b[", at + 2)) {
    std::size_t end = at + 2;
    while (end < run.data.size() &&
           (std::isdigit(static_cast<unsigned char>(run.data[end])) || run.data[end] == ';')) {
      ++end;
    }
    if (end == run.data.size() || run.data[end] != 'H') continue;
    const std::string numbers = run.data.substr(at + 2, end - at - 2);
    const std::size_t semicolon = numbers.find(';');
    const int column =
        semicolon == std::string::npos ? 1 : std::stoi(numbers.substr(semicolon + 1));
    ++moves;
    at_left_edge += column == 27 ? 1 : 0;
    if ((column < 27 || column > 106) && outside.empty()) outside = numbers;
  }
  EXPECT_GT(moves, 10);
  EXPECT_GT(at_left_edge, 0);
  EXPECT_EQ(outside, "") << "a move outside the centred page";
}

// The caller's rows 1-24 against the magazine's from `first` on, glyphs only; the first that
// differs, or empty.
std::string PartDiffers(const Machine& caller, const Machine& magazine, int first) {
  for (int row = 1; row <= 24; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      if (caller.CharAt(column, row) != LineByteForCell(magazine.CharAt(column, first + row - 1))) {
        return "row " + std::to_string(row) + " column " + std::to_string(column);
      }
    }
  }
  return "";
}

// The slideshow's 50-line pictures on a caller's 80x25 screen: the notice offers the page cut,
// and a key shows it so, without the magazine seeing that key. The cut page is seen whole a
// part at a time, each with its mark on the last row, and the key after the last part is the
// magazine's: the next slide.
TEST(DoorSession, ATallPageOnA25RowScreenIsShownCutOnceAKeySaysSo) {
  const std::string to_slideshow = "space right enter down down down enter";
  Reference slide(to_slideshow);
  Reference next_slide(to_slideshow + " space");
  ASSERT_EQ(slide.session.pc().ConsoleRows(), 50);
  const std::vector<std::string> keys = {" ",      "\x1b[C", std::string(kEnter), "\x1b[B",
                                         "\x1b[B", "\x1b[B", std::string(kEnter)};
  // Each part: the page row it starts with, its mark, and the key typed once it shows.
  const struct Part {
    int first;
    const char* mark;
    const char* key;
  } parts[] = {
      {1, "-- cut: rows 1-24 of 50 - Space/PgDn shows more --", " "},
      {25, "-- cut: rows 25-48 of 50 - Space/PgDn shows the rest, PgUp goes back --", "\x1b[6~"},
      {27, "-- cut: rows 27-50 of 50 - PgUp goes back, other keys go on --", " "},
  };
  std::size_t typed = 0;
  std::size_t part = 0;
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
          if (offered) caller.Type("x");
          return true;
        }
        if (part < std::size(parts)) {
          const Part& p = parts[part];
          failure = PartDiffers(screen.pc(), slide.session.pc(), p.first);
          const std::string mark = RowText(screen.pc(), 25);
          if (failure.empty() && mark.find(p.mark) == std::string::npos) failure = mark;
          if (failure.empty()) {
            caller.Type(p.key);
            ++part;
          } else {
            failure = "part " + std::to_string(part) + ": " + failure;
          }
          return true;
        }
        const auto differences = Differences(screen.pc(), next_slide.session.pc(), 24, true);
        failure = differences.empty() ? "" : "the next slide: " + differences.front();
        return !differences.empty();
      });
  EXPECT_TRUE(offered);
  EXPECT_EQ(failure, "") << "the top 24 rows of the first picture";
  EXPECT_EQ(run.exit_code, kExitCarrierLost);
}

// The intro's raster bars are palette changes: shown in the nearest of the 16 colours, row by
// row, the cyan of the picture glows through black, cyan and bright cyan as a bar passes, while
// the glyphs stay.
TEST(DoorSession, TheIntrosRasterBarsGlowRowByRowInTheNearestColours) {
  Reference intro("");
  // Per row of the picture, a cell on cyan.
  std::vector<std::pair<int, int>> cells;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      if (((intro.session.pc().AttrAt(column, row) >> 4) & 7) == 3) {
        cells.emplace_back(column, row);
        break;
      }
    }
  }
  ASSERT_GE(cells.size(), 10u);
  std::vector<std::set<uint8_t>> seen(cells.size());
  int looks = 0;
  CallerPlays plays = DosLikeCaller();
  plays.ice = true;
  std::string glyphs_failure;
  RunCaller(plays, {}, [&](TelnetCaller& caller, CallerScreen& screen) {
    if (caller.data().find("\x1b[?7l") == std::string::npos) return true;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const auto [column, row] = cells[i];
      seen[i].insert(screen.pc().AttrAt(column, row) & 0xF0);
    }
    if (++looks % 50 == 0) {
      const auto differences =
          Differences(screen.pc(), intro.session.pc(), 25, true, /*colours=*/false);
      glyphs_failure = differences.empty() ? "" : differences.front();
    }
    return looks < 2000;
  });
  EXPECT_EQ(glyphs_failure, "");
  std::size_t glowing = 0;
  for (const auto& backgrounds : seen) glowing += backgrounds.size() >= 3 ? 1 : 0;
  EXPECT_GE(glowing, cells.size() * 3 / 4) << "rows whose cyan showed three colours or more";
}

// ---------------------------------------------------------------- the shelf

// The caller's screen as text, its rows one after another.
std::string ScreenText(const Machine& pc) {
  std::string text;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      text += static_cast<char>(pc.CharAt(column, row));
    }
    text += '\n';
  }
  return text;
}

// A copy of the sample issue in `shelf`/`folder`, named `name` in its issue.toml.
void ShelveSample(const std::filesystem::path& shelf, const std::string& folder,
                  const std::string& name) {
  const std::filesystem::path to = shelf / folder;
  std::filesystem::copy(VZ_SAMPLE_ISSUE, to, std::filesystem::copy_options::recursive);
  std::ifstream in(to / "issue.toml");
  const std::string toml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  std::ofstream(to / "issue.toml")
      << std::regex_replace(toml, std::regex("^name = .*$", std::regex::multiline),
                            "name = \"" + name + "\"", std::regex_constants::format_first_only);
}

// One screen of a caller's walk: typed once the caller's screen passes `shown`.
struct Stage {
  std::string what;
  std::function<bool(const Machine&)> shown;
  std::string type;
};

CallerActs Stages(std::vector<Stage> stages, std::size_t& reached) {
  return [stages = std::move(stages), &reached](TelnetCaller& caller, CallerScreen& screen) {
    if (reached < stages.size() && stages[reached].shown(screen.pc())) {
      caller.Type(stages[reached].type);
      ++reached;
    }
    return true;
  };
}

// The names in a shelf's folders, the list's box, the second issue read to its Exit, the list
// back, the third read, and Esc at the list: the call ends as the magazine does, with 0.
const std::vector<std::string> kShelfNames = {"Vortzine #1 (spring)", "Vortzine #2 (summer)",
                                              "Vortzine #3 (autumn)"};

// Three copies of the sample issue under the names above, and a folder that holds none.
// A stage shown when the caller's first `rows` rows are the reference's (in its colours too).
std::function<bool(const Machine&)> At(std::shared_ptr<testing::Session> reference, int rows,
                                       bool colours) {
  return [=](const Machine& pc) {
    return Differences(pc, reference->pc(), rows, true, colours).empty();
  };
}

std::vector<ShelfIssue> ThreeIssueShelf(const testing::TempDir& dir) {
  for (std::size_t i = 0; i < kShelfNames.size(); ++i) {
    ShelveSample(dir.path(), "issue" + std::to_string(i + 1), kShelfNames[i]);
  }
  std::filesystem::create_directory(dir.File("notes"));  // no issue: not listed
  std::string error;
  std::optional<std::vector<ShelfIssue>> shelf = ReadShelf(dir.path(), &error);
  EXPECT_TRUE(shelf) << error;
  return shelf ? std::move(*shelf) : std::vector<ShelfIssue>{};
}

TEST(DoorShelf, ACallerPicksTheSecondIssueThenTheThirdThenLeaves) {
  testing::TempDir dir;
  const std::vector<std::string>& names = kShelfNames;
  const std::vector<ShelfIssue> shelf = ThreeIssueShelf(dir);
  ASSERT_EQ(shelf.size(), 3u);
  // The sample issue's own screens, headless, to know where the caller is.
  testing::SessionFiles files;
  files.issue = &shelf[1].held->issue();
  const auto intro = std::make_shared<testing::Session>("", files);
  const auto menu = std::make_shared<testing::Session>("space", files);
  const auto exit_lit = std::make_shared<testing::Session>("space left", files);
  const auto list = [&names](int lit) {
    return [&names, lit](const Machine& pc) {
      const std::string text = ScreenText(pc);
      for (const std::string& name : names) {
        if (text.find(name) == std::string::npos) return false;
      }
      // The lit row: the issue's number and name in bright white on blue.
      const std::size_t where = text.find(names[static_cast<std::size_t>(lit)]);
      const int row = static_cast<int>(where / (kColumns + 1)) + 1;
      const int column = static_cast<int>(where % (kColumns + 1)) + 1;
      return text.find("Choose an issue") != std::string::npos && pc.AttrAt(column, row) == 0x1F;
    };
  };
  const std::string down = "\x1b[B";
  const std::vector<Stage> stages = {
      {"the list, the first lit", list(0), down},
      {"the list, the second lit", list(1), std::string(kEnter)},
      {"the second issue's intro", At(intro, 25, false), " "},
      {"its main menu", At(menu, 24, true), std::string(kLeft)},
      {"its Exit lit", At(exit_lit, 24, true), std::string(kEnter)},
      {"the list back, the second lit", list(1), down},
      {"the list, the third lit", list(2), "3" + std::string(kEnter)},
      {"the third issue's intro", At(intro, 25, false), " "},
      {"its main menu", At(menu, 24, true), std::string(kLeft)},
      {"its Exit lit", At(exit_lit, 24, true), std::string(kEnter)},
      {"the list back", list(2), std::string(kEscape)},
  };
  std::size_t reached = 0;
  const DoorRun run = RunCaller(DosLikeCaller(), {}, Stages(stages, reached), true, &shelf);
  EXPECT_EQ(reached, stages.size())
      << "stuck before " << stages[std::min(reached, stages.size() - 1)].what;
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(run.data.ends_with("\x1b[0m\x1b[?7h\x1b[?25h")) << "the terminal given back";
}

// The time left counts for the whole call: spent partly in an issue, it runs out at the list,
// which closes the call as the magazine closes at time up (with 0).
TEST(DoorShelf, TheTimeLeftRunsOnAcrossIssuesAndEndsTheCallAtTheList) {
  testing::TempDir dir;
  const std::vector<ShelfIssue> shelf = ThreeIssueShelf(dir);
  ASSERT_EQ(shelf.size(), 3u);
  testing::SessionFiles files;
  files.issue = &shelf[0].held->issue();
  const auto menu = std::make_shared<testing::Session>("space", files);
  const auto exit_lit = std::make_shared<testing::Session>("space left", files);
  const auto intro = std::make_shared<testing::Session>("", files);
  const auto list = [](const Machine& pc) {
    return ScreenText(pc).find("Choose an issue") != std::string::npos;
  };
  const std::vector<Stage> stages = {
      {"the list", list, std::string(kEnter)},
      {"the first issue's intro", At(intro, 25, false), " "},
      {"its main menu", At(menu, 24, true), std::string(kLeft)},
      {"its Exit lit", At(exit_lit, 24, true), std::string(kEnter)},
      {"the list back", list, ""},  // then no key until the time is up
  };
  std::size_t reached = 0;
  DoorOptions options;
  options.time_left_ns = 60'000'000'000;
  const DoorRun run = RunCaller(DosLikeCaller(), options, Stages(stages, reached), true, &shelf);
  EXPECT_EQ(reached, stages.size())
      << "stuck before " << stages[std::min(reached, stages.size() - 1)].what;
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(run.stats.closed_for_time);
}

// A shelf is folders holding an issue: a directory with none is refused with a line, a faulty
// issue is listed and cannot be opened, a link out of the directory is not followed.
TEST(DoorShelf, OnlyIssuesInsideTheDirectoryAreListed) {
  testing::TempDir dir;
  std::string error;
  std::filesystem::create_directory(dir.File("notes"));
  EXPECT_FALSE(ReadShelf(dir.path(), &error));
  EXPECT_EQ(error, dir.path() + " holds no issue (a folder with issue.toml or VORTZINE.TAB)");
  testing::TempDir outside;
  ShelveSample(outside.path(), "elsewhere", "Out of reach");
  std::filesystem::create_directory_symlink(outside.File("elsewhere"), dir.File("link-out"));
  ShelveSample(dir.path(), "good", "Good");
  std::filesystem::create_directory_symlink(dir.File("good"), dir.File("link-in"));
  std::filesystem::create_directory(dir.File("broken"));
  std::ofstream(dir.File("broken/issue.toml")) << "name = \"Broken\"\nthis is not toml\n";
  const std::optional<std::vector<ShelfIssue>> shelf = ReadShelf(dir.path(), &error);
  ASSERT_TRUE(shelf) << error;
  std::vector<std::string> listed;
  for (const ShelfIssue& issue : *shelf) {
    listed.push_back(issue.name + (issue.held ? "" : " (cannot be read)"));
  }
  EXPECT_EQ(listed, (std::vector<std::string>{"broken (cannot be read)", "Good", "Good"}));
}

// Which rows of the list show: the lit one always, the list moving only when it must, a mark
// where more is above or below.
TEST(DoorShelf, AListOfUpToFiftyScrollsAroundTheLitRow) {
  const struct {
    int count, chosen, first_before;
    ShelfWindow want;
  } cases[] = {
      {1, 0, 0, {0, false, false}},   {3, 2, 0, {0, false, false}},  {15, 14, 0, {0, false, false}},
      {16, 14, 0, {0, false, true}},  {16, 15, 0, {1, true, false}}, {50, 20, 0, {6, true, true}},
      {50, 20, 10, {10, true, true}}, {50, 9, 10, {9, true, true}},  {50, 49, 0, {35, true, false}},
      {50, 0, 35, {0, false, true}},
  };
  for (const auto& c : cases) {
    const ShelfWindow got = WindowOver(c.count, c.chosen, 15, c.first_before);
    EXPECT_EQ(got.first, c.want.first) << c.count << " " << c.chosen << " " << c.first_before;
    EXPECT_EQ(got.more_above, c.want.more_above) << c.count << " " << c.chosen;
    EXPECT_EQ(got.more_below, c.want.more_below) << c.count << " " << c.chosen;
  }
}

}  // namespace
}  // namespace vz
