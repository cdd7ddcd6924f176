#include "shell/shelf.h"

#include <algorithm>
#include <string>
#include <utility>

#include "host/audio/no_audio_sink.h"
#include "host/door/door_front_end.h"
#include "machine/exit_status.h"
#include "machine/machine.h"
#include "machine/pc_key.h"
#include "machine/program_end.h"
#include "output/ansi_terminal.h"
#include "output/boxes.h"
#include "output/pipe_writer.h"
#include "output/remote_link.h"
#include "shell/run_door.h"
#include "shell/run_program.h"

namespace vz {

namespace {

// The list's place on the screen: a frame like the section boxes, centred.
constexpr int kListRows = 15;
constexpr int kFaceWidth = 45;  // the frame's inner rows are 9 wider
constexpr int kInnerWidth = kFaceWidth + 9;
constexpr int kBoxX = (80 - (kInnerWidth + 2)) / 2 + 1;
constexpr int kBoxY = 3;
constexpr int kFirstItemRow = kBoxY + 3;
constexpr uint8_t kItemAttr = 0x03;    // cyan on black
constexpr uint8_t kChosenAttr = 0x1F;  // bright white on blue
constexpr uint8_t kFaultyAttr = 0x08;  // dark grey
constexpr uint8_t kMarkAttr = 0x0E;    // yellow
constexpr uint8_t kHintAttr = 0x07;

void WriteAt(Machine& pc, int column, int row, uint8_t attr, const std::string& text) {
  pc.MoveCursor(column, row);
  pc.SetCurrentAttr(attr);
  pc.ConsoleWrite(text);
}

std::string ItemText(const std::vector<ShelfIssue>& shelf, int at) {
  const std::string number = std::to_string(at + 1);
  std::string text(number.size() < 2 ? 2 : 1, ' ');  // the numbers' dots in a column
  text.append(number).append(". ");
  text += shelf[static_cast<std::size_t>(at)].name;
  if (shelf[static_cast<std::size_t>(at)].held == nullptr) text += " (cannot be read)";
  constexpr std::size_t kRoom = kInnerWidth - 4;
  if (text.size() > kRoom) text.resize(kRoom);
  text.append(kRoom + 1 - text.size(), ' ');
  return text;
}

int VisibleRows(int count) {
  return std::min(count, kListRows);
}

void DrawFrameAndTitle(Machine& pc, int count) {
  pc.SetTextMode(3);
  pc.HideCursor();
  const Dac standard = DefaultVgaDac();  // an issue's exit may have left the palette faded
  for (std::size_t i = 0; i < standard.size(); ++i) {
    pc.SetDacEntry(static_cast<uint8_t>(i), standard[i].r, standard[i].g, standard[i].b);
  }
  RemoteLink link(pc);
  AnsiTerminal ansi(pc, link);
  PipeWriter writer(pc, ansi, link);
  const BoxPlace box{kBoxX, kBoxY, kFaceWidth, static_cast<uint8_t>(VisibleRows(count) + 3),
                     1,     true};
  DrawFrame(pc, writer, box);
  const std::string title = "Choose an issue";
  pc.MoveCursor(kBoxX + 1 + (kInnerWidth - static_cast<int>(title.size())) / 2, kBoxY + 1);
  writer.WritePipe("|W" + title);
  WriteAt(pc, kBoxX, kBoxY + VisibleRows(count) + 6, kHintAttr,
          "Up/Down and Enter, or its number; Esc or Q to leave");
}

void DrawItems(Machine& pc, const std::vector<ShelfIssue>& shelf, int chosen,
               const ShelfWindow& window) {
  const int count = static_cast<int>(shelf.size());
  for (int r = 0; r < VisibleRows(count); ++r) {
    const int at = window.first + r;
    const uint8_t attr = at == chosen                                          ? kChosenAttr
                         : shelf[static_cast<std::size_t>(at)].held == nullptr ? kFaultyAttr
                                                                               : kItemAttr;
    WriteAt(pc, kBoxX + 2, kFirstItemRow + r, attr, ItemText(shelf, at));
  }
  // Where more of the list is above or below: an arrow at the right of its row.
  const int mark_column = kBoxX + kInnerWidth;
  WriteAt(pc, mark_column, kFirstItemRow, kMarkAttr, window.more_above ? "\x18" : " ");
  WriteAt(pc, mark_column, kFirstItemRow + VisibleRows(count) - 1, kMarkAttr,
          window.more_below ? "\x19" : " ");
}

// The caller's pick: an issue's place, or nothing for Esc or Q. Throws what the machine throws
// at a look for a key (Ctrl-C, a lost caller, a closing door).
std::optional<int> Pick(Machine& pc, const std::vector<ShelfIssue>& shelf, int& chosen) {
  const int count = static_cast<int>(shelf.size());
  DrawFrameAndTitle(pc, count);
  ShelfWindow window = WindowOver(count, chosen, kListRows, 0);
  int typed = 0;  // the number typed so far
  for (;;) {
    DrawItems(pc, shelf, chosen, window);
    const uint8_t key = pc.GetKey();
    int next = chosen;
    if (key == 0) {
      switch (pc.GetKey()) {
        case scan::kUp:
          next = chosen - 1;
          break;
        case scan::kDown:
          next = chosen + 1;
          break;
        case scan::kPgUp:
          next = chosen - kListRows;
          break;
        case scan::kPgDn:
          next = chosen + kListRows;
          break;
        case scan::kHome:
          next = 0;
          break;
        case scan::kEnd:
          next = count - 1;
          break;
        default:
          break;
      }
      typed = 0;
    } else if (key == 27 || key == 'q' || key == 'Q') {
      return std::nullopt;
    } else if (key == 13) {
      if (shelf[static_cast<std::size_t>(chosen)].held) return chosen;
    } else if (key >= '0' && key <= '9') {
      typed = typed * 10 + (key - '0');
      if (typed > count) typed = key - '0';
      if (typed >= 1) next = typed - 1;
    } else {
      typed = 0;
    }
    chosen = std::clamp(next, 0, count - 1);
    window = WindowOver(count, chosen, kListRows, window.first);
  }
}

}  // namespace

ShelfWindow WindowOver(int count, int chosen, int rows, int first_before) {
  ShelfWindow window;
  const int shown = std::min(count, rows);
  window.first = std::clamp(first_before, std::max(0, chosen - shown + 1), chosen);
  window.first = std::clamp(window.first, 0, count - shown);
  window.more_above = window.first > 0;
  window.more_below = window.first + shown < count;
  return window;
}

int RunShelfForCaller(DoorFrontEnd& door, const std::vector<ShelfIssue>& shelf, ClockKind clock,
                      RemoteLineDriver* line) {
  // One machine for the whole call: its clock is the one the time left and the idle limit run on.
  Machine pc(door, MachineOptions{clock, door.CanShow50Lines()});
  NoAudioSink sink;  // the caller has no sound: the music is not mixed
  int chosen = 0;
  int code = kExitNormal;
  ShownScreen last{pc.LastScreen(), pc.dac()};
  for (;;) {
    std::optional<int> pick;
    try {
      pick = Pick(pc, shelf, chosen);
    } catch (const ProgramEnd& end) {
      code = end.exit_code;
    } catch (const CloseRequested&) {  // the time is up, or the caller idle, at the list
    } catch (const RunStopped&) {
    }
    if (!pick) {
      last = ShownScreen{pc.LastScreen(), pc.dac()};
      break;
    }
    const ProgramOutcome outcome =
        RunProgram(pc, sink, shelf[static_cast<std::size_t>(*pick)].held->issue(), Show{}, line);
    const DoorStats& stats = door.stats();
    if (!outcome.ended || outcome.exit_code != kExitNormal || door.lost() ||
        stats.closed_for_time || stats.closed_for_idle) {
      code = outcome.exit_code;
      last = outcome.last_screen;
      break;
    }
  }
  door.Finish(LastScreenForCaller(last));
  return code;
}

}  // namespace vz
