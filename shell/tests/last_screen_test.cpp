// The screen a person is left with when the magazine ends, on emulated time: the terminal's exit
// print and the window's last screen, after Ctrl-C in the middle of a fade and elsewhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "host/audio/no_audio_sink.h"
#include "host/audio/null_audio_sink.h"
#include "host/terminal/cell_writer.h"
#include "machine/exit_status.h"
#include "shell/machine_thread.h"
#include "shell/run_program.h"
#include "shell/tests/session.h"

namespace vz {
namespace {

using testing::HookedFrontEnd;
using testing::TempDir;

// The issue's data files in a directory of its own, the current one while it lives.
class IssueDirectory {
 public:
  IssueDirectory() : before_(std::filesystem::current_path()) {
    for (const char* name : {"MAGMUSIC.0", "MAGMUSIC.1", "VORTZINE.DAT"}) {
      std::filesystem::copy_file(std::string(VZ_ISSUE_DIR) + "/" + name, dir_.File(name));
    }
    std::filesystem::current_path(dir_.path());
  }
  ~IssueDirectory() { std::filesystem::current_path(before_); }
  IssueDirectory(const IssueDirectory&) = delete;
  IssueDirectory& operator=(const IssueDirectory&) = delete;

 private:
  TempDir dir_;
  std::filesystem::path before_;
};

HeadlessOptions ScriptOptions(const std::string& keys) {
  HeadlessOptions options;
  std::string error;
  std::optional<KeyScript> script = ParseKeyScript(keys, &error);
  EXPECT_TRUE(script) << error;
  if (script) options.script = std::move(*script);
  options.max_ms = 10 * 60 * 1000;
  return options;
}

// The main menu bar with Exit lit, as the exit page begins with it.
bool ExitLit(const Frame& frame) {
  return frame.Char(70, 1) == 0xDE && frame.Attr(70, 1) == 0x0F;
}

bool HasCaretC(const Frame& frame) {
  for (int row = 1; row <= frame.rows; ++row) {
    for (int column = 1; column < kColumns; ++column) {
      if (frame.Char(column, row) == '^' && frame.Char(column + 1, row) == 'C') return true;
    }
  }
  return false;
}

// Ctrl-C halfway down the Exit fade is taken at the first credit written, on a screen cleared in
// the dark: the print is the menu the fade began on, as the terminal showed it before the fade,
// and then the caret and C.
TEST(LastScreen, CtrlCInTheExitFadePrintsTheMenuInItsColoursBeforeTheFade) {
  const IssueDirectory issue;
  std::optional<Frame> before_fade;
  bool pressed = false;
  const Dac full = DefaultVgaDac();
  HookedFrontEnd front(ScriptOptions("space left enter"), nullptr,
                       [&](Machine& pc, const Frame& frame) {
                         if (!ExitLit(frame) || pressed) return;
                         if (frame.DacAtEnd() == full) {
                           before_fade = frame;
                         } else if (frame.DacAtEnd()[7].r < full[7].r / 2) {
                           pc.PushCtrlBreak();
                           pressed = true;
                         }
                       });
  Machine pc(front, MachineOptions{ClockKind::kVirtual, true});
  NullAudioSink sink(pc);
  const ProgramOutcome outcome = RunProgram(pc, sink, BuiltInIssue(), Show{}, nullptr);
  ASSERT_TRUE(pressed);
  ASSERT_TRUE(before_fade);
  EXPECT_EQ(outcome.exit_code, kExitCtrlBreak);
  ASSERT_TRUE(pc.EndedByCtrlBreak());
  EXPECT_NE(pc.dac(), full) << "the machine's palette was still dimmed";
  EXPECT_EQ(outcome.last_screen.palette, full);
  EXPECT_FALSE(HasCaretC(outcome.last_screen.frame));
  const std::string print = NormalScreenText(outcome.last_screen.frame, outcome.last_screen.palette,
                                             ColourDepth::kTrueColour, true);
  EXPECT_EQ(print, NormalScreenText(*before_fade, full, ColourDepth::kTrueColour, true));
  EXPECT_NE(print.find("\x1b[38;2;255;255;255"), std::string::npos) << "bright white, not dark";
  EXPECT_TRUE(print.ends_with("\r\n^C\r\n"));
}

// The window is told the screen from before DOS wrote the caret and C (and scrolled, on the
// bottom row), and whether Ctrl-Break ended the program; an exit by itself leaves the credits.
TEST(LastScreen, TheWindowKeepsTheScreenFromBeforeTheCaretAndHearsHowItEnded) {
  struct Case {
    const char* keys;
    bool ctrl_break;
    int exit_code;
  } cases[] = {
      {"space +1500 ctrl-c", true, kExitCtrlBreak},
      {"space left enter", false, kExitNormal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const IssueDirectory issue;
    std::optional<Frame> published;  // the last frame before the caret and C were written
    HeadlessOptions quiet = ScriptOptions("");
    quiet.idle_ms = quiet.max_ms;  // the run's own script's waits are not idleness
    HookedFrontEnd front(quiet, nullptr, [&](Machine& pc, const Frame& frame) {
      if (!pc.EndedByCtrlBreak()) published = frame;
    });
    const Show show;
    const KeyScript script = ScriptOptions(c.keys).script;
    const MachineRun run{MachineOptions{ClockKind::kVirtual, true}, &show, &script, ""};
    NoAudioSink device;
    std::optional<Frame> last_screen;
    bool ctrl_break = !c.ctrl_break;
    const MachineOutcome outcome =
        RunMachine(front, device, run, [&](const Frame* screen, bool by_break) {
          if (screen) last_screen = *screen;
          ctrl_break = by_break;
        });
    EXPECT_EQ(outcome.exit_code, c.exit_code);
    EXPECT_EQ(ctrl_break, c.ctrl_break);
    ASSERT_TRUE(last_screen);
    ASSERT_TRUE(published);
    EXPECT_FALSE(HasCaretC(*last_screen));
    // The marquee on row 25 may have moved on since the last frame; the rest stands unscrolled.
    const std::size_t above_marquee = Frame::Offset(1, kBaseRows);
    EXPECT_TRUE(std::equal(last_screen->cells.begin(), last_screen->cells.begin() + above_marquee,
                           published->cells.begin()))
        << "the screen the window last showed";
    EXPECT_EQ(last_screen->DacAtEnd(), DefaultVgaDac()) << "in its full colours";
  }
}

}  // namespace
}  // namespace vz
