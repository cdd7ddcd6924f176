// The emulated PC: VGA text memory, cursor, the console's CurrentAttr, text modes, the DAC,
// the CRT beam, the BIOS keyboard buffer and flags, and the screen slots. Everything the
// magazine does to the hardware goes through one Machine.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>

#include "machine/clock.h"
#include "machine/frame.h"
#include "machine/pc_key.h"

namespace vz {

class FrontEnd;
struct Place;

struct CursorShape {
  uint8_t start = 6;  // bit 5 of start hides the cursor, as the BIOS does
  uint8_t end = 7;
  bool Visible() const { return (start & 0x20) == 0; }
};

// One saved screen: the base mode's rows of cells (as many as shown at start) and the cursor.
struct ScreenSlot {
  std::array<uint8_t, kColumns * kBaseRows * 2> cells{};
  int column = 1;
  int row = 1;
  uint8_t start_line = 6;
  uint8_t end_line = 7;
};

struct MachineOptions {
  ClockKind clock = ClockKind::kVirtual;
  bool can_show_50_lines = true;  // the front end decides; a VGA colour adapter if so
};

class Machine {
 public:
  Machine(FrontEnd& front_end, MachineOptions options);

  // --- Console output (the run-time library's console unit) ---
  void ConsoleWrite(std::string_view text);
  void ConsoleWriteLine(std::string_view text);
  void ConsoleWriteByte(uint8_t byte);   // one byte with the console's meanings of 7, 8, 10, 13
  void MoveCursor(int column, int row);  // 1-based; a position off the screen is ignored
  int CursorColumn() const { return cursor_column_; }
  int CursorRow() const { return cursor_row_; }
  void ClearScreen();
  void ClearToEol();
  // How often byte 7 has beeped.
  uint64_t Bells() const { return bells_; }
  void SetForeground(uint8_t colour);
  void SetBackground(uint8_t colour);
  uint8_t CurrentAttr() const { return current_attr_; }
  void SetCurrentAttr(uint8_t attr) { current_attr_ = attr; }
  // Mode low byte 0-3 or 7; plus 256 loads the 8x8 font (50 rows where the adapter shows them).
  void SetTextMode(int mode);
  int CurrentMode() const { return current_mode_; }
  int ConsoleRows() const { return rows_; }
  void HideCursor();
  void SetCursorShape(uint8_t start, uint8_t end);
  CursorShape GetCursorShape() const { return cursor_shape_; }

  // --- Text memory (segment B800h): 80 cells a row, character then attribute ---
  uint8_t* TextScreen() { return text_.data(); }
  const uint8_t* TextScreen() const { return text_.data(); }
  uint8_t CharAt(int column, int row) const { return text_[Frame::Offset(column, row)]; }
  uint8_t AttrAt(int column, int row) const { return text_[Frame::Offset(column, row) + 1]; }

  // --- Keyboard ---
  bool KeyWaiting();
  uint8_t GetKey();
  void SetKeyboardFlags(uint8_t flags);
  uint8_t KeyboardFlags() const { return keyboard_flags_; }
  // Front ends: a key arrives in the BIOS buffer (dropped when its 15 places are full).
  void PushKey(PcKey key);
  // Front ends: Ctrl-Break was pressed; the next key read or console write ends the program.
  void PushCtrlBreak();
  // The program: the reader is now at `place` (the front end hears of it).
  void TellPlace(const Place& place);
  std::size_t KeysBuffered() const { return keys_.size() + (kept_scan_ ? 1 : 0); }
  // A Ctrl-Break pressed and not yet noticed by a key read or a console write.
  bool BreakPending() const { return break_pending_; }
  // Emulated time of the last key byte the program read (for idle detection).
  int64_t LastKeyReadNs() const { return last_key_read_ns_; }

  // --- Time ---
  void DelayMs(int ms);
  // The program's own work keeps the emulated CPU busy this long (see work_cost.h).
  void Busy(int64_t ns) {
    busy_ns_ += ns;
    Advance(ns);
  }
  // All the emulated time the program's work has taken so far.
  int64_t BusyNs() const { return busy_ns_; }
  uint8_t ReadInputStatus();
  int64_t NowNs() const { return clock_.now_ns(); }
  // Whether a person watches: emulated time is held to the wall clock, frames have moments.
  bool OnRealClock() const { return clock_.kind() == ClockKind::kReal; }
  // Moves emulated time forward, publishing a frame at every vertical retrace crossed.
  void Advance(int64_t ns);

  // --- DAC (ports 3C7h-3C9h) ---
  void SetDacEntry(uint8_t index, uint8_t r, uint8_t g, uint8_t b);
  Rgb6 GetDacEntry(uint8_t index) const { return dac_[index]; }
  const Dac& dac() const { return dac_; }

  // --- Interrupts ---
  void DisableInterrupts() { interrupts_enabled_ = false; }
  void EnableInterrupts() { interrupts_enabled_ = true; }
  bool InterruptsEnabled() const { return interrupts_enabled_; }

  // --- Video BIOS (interrupt 10h, 11h) for adapter detection ---
  // Function 1Ah/00h: AL comes back 1Ah and BL holds the active display code.
  void ReadDisplayCombination(uint8_t& al, uint8_t& bl) const;
  uint8_t GetVideoMode() const { return static_cast<uint8_t>(current_mode_ & 0xFF); }

  // --- Screen slots 1-10 (the window kit) ---
  void InitScreenSlots();
  void SaveScreenSlot(int n);
  void RestoreScreenSlot(int n);

  // --- Front ends and the run ---
  // Builds a frame of the current state without waiting for a retrace (for end-of-run dumps).
  Frame SnapshotFrame() const;
  // Whether the program ended by Ctrl-Break, and then the screen as it stood before the caret
  // and C were written: a terminal prints that after the end, the ^C on a line of its own.
  bool EndedByCtrlBreak() const { return screen_before_break_.has_value(); }
  Frame LastScreen() const {
    return screen_before_break_ ? *screen_before_break_ : SnapshotFrame();
  }
  // A front end asks the run to stop at the next opportunity (headless limits, closed window).
  void RequestStop() { stop_requested_ = true; }
  // A front end asks the program to end with this code at the next opportunity (signals).
  void RequestEnd(int exit_code) { end_requested_ = exit_code; }
  // A front end asks the program to close by its own way out: CloseRequested is thrown at the
  // next look for a key, where every page stands shown and waiting.
  void RequestClose() { close_requested_ = true; }
  bool CanShow50Lines() const { return options_.can_show_50_lines; }
  int FrontEndWakeDescriptor() const;
  // The program waits on the host (a remote line that takes nothing) and the front end's wake
  // descriptor turned readable: the front end acts, and an end, a stop or a Ctrl-Break it asks
  // for ends the program here, without waiting for emulated time to move.
  void AttendFrontEnd();

 private:
  void ScrollUp();
  void PutGlyph(uint8_t ch);
  void LineFeed();
  void FillCells(int from_offset, int count, uint8_t attr);
  void PublishFrame();
  void StartFrame();
  void CheckBreak();
  void CheckStop();
  void AskFrontEndForKeys();
  void Beep();

  FrontEnd& front_end_;
  MachineOptions options_;
  Clock clock_;
  std::array<uint8_t, kTextScreenBytes> text_{};
  int cursor_column_ = 1;
  int cursor_row_ = 1;
  CursorShape cursor_shape_{};
  uint8_t current_attr_ = 7;
  uint8_t start_attr_ = 7;  // the attribute under the cursor at start, bit 7 cleared
  int current_mode_ = 3;
  int rows_ = kBaseRows;
  Dac dac_{};
  Dac frame_start_dac_{};
  std::vector<DacWrite> dac_log_;
  bool interrupts_enabled_ = true;
  std::deque<PcKey> keys_;
  std::optional<uint8_t> kept_scan_;
  bool break_pending_ = false;
  std::optional<Frame> screen_before_break_;
  uint8_t keyboard_flags_ = 0;
  int64_t last_key_read_ns_ = 0;
  int64_t last_empty_poll_ns_ = -1;
  int64_t busy_ns_ = 0;
  uint64_t bells_ = 0;
  std::array<std::optional<ScreenSlot>, 11> slots_{};  // index 1-10
  bool slots_ready_ = false;
  uint64_t frames_published_ = 0;
  int64_t next_retrace_ns_ = 0;
  int64_t next_frame_start_ns_ = 0;
  bool stop_requested_ = false;
  std::optional<int> end_requested_;
  bool close_requested_ = false;
  bool in_front_end_ = false;
};

}  // namespace vz
