#include "machine/machine.h"

#include <algorithm>
#include <cstring>

#include "machine/beam.h"
#include "machine/exit_status.h"
#include "machine/front_end.h"
#include "machine/program_end.h"
#include "machine/work_cost.h"

namespace vz {

namespace {
constexpr int64_t kKeyPollQuantumNs = 1'000'000;  // a spin on KeyWaiting costs 1 ms
constexpr std::size_t kKeyBufferSize = 15;        // the BIOS ring holds 15 keys
constexpr uint8_t kBlank = ' ';
constexpr uint8_t kBiosClearAttr = 0x07;
constexpr uint8_t kHiddenCursorStart = 0x26;  // CX = 2607h
}  // namespace

Machine::Machine(FrontEnd& front_end, MachineOptions options)
    : front_end_(front_end), options_(options), clock_(options.clock) {
  // Power-on: mode 3, a blank screen, the BIOS palette, the cursor at the top left.
  FillCells(0, kColumns * kMaxRows, kBiosClearAttr);
  dac_ = DefaultVgaDac();
  frame_start_dac_ = dac_;
  // The console unit takes its colour from the cell under the cursor, without blink.
  start_attr_ = AttrAt(cursor_column_, cursor_row_) & ~kAttrBlink;
  current_attr_ = start_attr_;
  next_retrace_ns_ = kRetraceFirstLine * kLineNs;
  next_frame_start_ns_ = kFrameNs;
}

// ---------------------------------------------------------------- console output

void Machine::FillCells(int from_offset, int count, uint8_t attr) {
  for (int i = 0; i < count; ++i) {
    text_[(from_offset + i) * 2] = kBlank;
    text_[(from_offset + i) * 2 + 1] = attr;
  }
}

void Machine::ScrollUp() {
  const int row_bytes = kColumns * 2;
  std::memmove(text_.data(), text_.data() + row_bytes,
               static_cast<std::size_t>((rows_ - 1) * row_bytes));
  FillCells((rows_ - 1) * kColumns, kColumns, current_attr_);
}

void Machine::LineFeed() {
  if (cursor_row_ >= rows_) {
    ScrollUp();
  } else {
    ++cursor_row_;
  }
}

void Machine::PutGlyph(uint8_t ch) {
  const int offset = Frame::Offset(cursor_column_, cursor_row_);
  text_[offset] = ch;
  text_[offset + 1] = current_attr_;
  if (++cursor_column_ > kColumns) {
    cursor_column_ = 1;
    LineFeed();
  }
}

void Machine::ConsoleWriteByte(uint8_t byte) {
  CheckBreak();
  switch (byte) {
    case 7:
      Beep();
      break;
    case 8:
      if (cursor_column_ > 1) --cursor_column_;
      break;
    case 10:
      LineFeed();
      break;
    case 13:
      cursor_column_ = 1;
      break;
    default:
      PutGlyph(byte);
  }
  Busy(kConsoleCharNs);
}

void Machine::TellPlace(const Place& place) {
  front_end_.OnPlace(place);
}

void Machine::Beep() {
  ++bells_;
  if (in_front_end_) return;
  in_front_end_ = true;
  front_end_.OnBell();
  in_front_end_ = false;
}

void Machine::ConsoleWrite(std::string_view text) {
  CheckBreak();  // an empty text notices it too
  for (char c : text) ConsoleWriteByte(static_cast<uint8_t>(c));
}

void Machine::ConsoleWriteLine(std::string_view text) {
  ConsoleWrite(text);
  ConsoleWriteByte(13);
  ConsoleWriteByte(10);
}

void Machine::MoveCursor(int column, int row) {
  if (column < 1 || column > kColumns || row < 1 || row > rows_) return;
  cursor_column_ = column;
  cursor_row_ = row;
}

void Machine::ClearScreen() {
  FillCells(0, kColumns * rows_, current_attr_);
  cursor_column_ = 1;
  cursor_row_ = 1;
}

void Machine::ClearToEol() {
  FillCells((cursor_row_ - 1) * kColumns + cursor_column_ - 1, kColumns - cursor_column_ + 1,
            current_attr_);
}

void Machine::SetForeground(uint8_t colour) {
  // Colours 16 and up carry the blink bit (colour + 128 in the run-time library).
  current_attr_ =
      static_cast<uint8_t>((current_attr_ & 0x70) | (colour < 16 ? colour : colour & 0x8F));
}

void Machine::SetBackground(uint8_t colour) {
  current_attr_ = static_cast<uint8_t>((current_attr_ & 0x8F) | ((colour & 0x07) << 4));
}

void Machine::SetTextMode(int mode) {
  const bool small_font = (mode & 0x100) != 0;
  rows_ = small_font && options_.can_show_50_lines ? kMaxRows : kBaseRows;
  current_mode_ = (mode & 0xFF) + (rows_ > kBaseRows ? 0x100 : 0);
  // The mode set clears the whole of text memory and puts the standard cursor home. The DAC is
  // left alone: the magazine switches modes while the palette is faded out and relies on it
  // staying dark.
  FillCells(0, kColumns * kMaxRows, kBiosClearAttr);
  cursor_column_ = 1;
  cursor_row_ = 1;
  cursor_shape_ = CursorShape{};
  current_attr_ = start_attr_;
}

void Machine::HideCursor() {
  SetCursorShape(kHiddenCursorStart, 7);
}

void Machine::SetCursorShape(uint8_t start, uint8_t end) {
  cursor_shape_ = CursorShape{start, end};
}

// ---------------------------------------------------------------- keyboard

void Machine::AskFrontEndForKeys() {
  in_front_end_ = true;
  front_end_.OnKeyRequest(*this);
  in_front_end_ = false;
  CheckStop();
  if (close_requested_) {
    close_requested_ = false;
    throw CloseRequested{};
  }
}

int Machine::FrontEndWakeDescriptor() const {
  return front_end_.WakeDescriptor();
}

void Machine::AttendFrontEnd() {
  AskFrontEndForKeys();
  CheckBreak();
}

void Machine::PushKey(PcKey key) {
  if (keys_.size() >= kKeyBufferSize) return;
  keys_.push_back(key);
}

void Machine::PushCtrlBreak() {
  break_pending_ = true;
}

void Machine::CheckBreak() {
  if (!break_pending_ || in_front_end_) return;
  break_pending_ = false;
  screen_before_break_ = SnapshotFrame();
  ConsoleWrite("^C");
  ConsoleWriteByte(13);
  ConsoleWriteByte(10);
  EndProgram(kExitCtrlBreak);
}

bool Machine::KeyWaiting() {
  AskFrontEndForKeys();
  // A pending Ctrl-Break counts as a key so that the reader comes to notice it.
  if (kept_scan_ || !keys_.empty() || break_pending_) return true;
  if (last_empty_poll_ns_ == NowNs()) Advance(kKeyPollQuantumNs);
  last_empty_poll_ns_ = NowNs();
  return false;
}

uint8_t Machine::GetKey() {
  for (;;) {
    AskFrontEndForKeys();
    CheckBreak();
    if (kept_scan_) {
      const uint8_t scan_code = *kept_scan_;
      kept_scan_.reset();
      last_key_read_ns_ = NowNs();
      return scan_code;
    }
    if (!keys_.empty()) {
      const PcKey key = keys_.front();
      keys_.pop_front();
      if (key.character == 0) kept_scan_ = key.scan;
      last_key_read_ns_ = NowNs();
      return key.character;
    }
    Advance(kKeyPollQuantumNs);
  }
}

void Machine::SetKeyboardFlags(uint8_t flags) {
  keyboard_flags_ = flags;
}

// ---------------------------------------------------------------- time and the beam

void Machine::DelayMs(int ms) {
  if (ms > 0) Advance(static_cast<int64_t>(ms) * 1'000'000);
}

uint8_t Machine::ReadInputStatus() {
  const int64_t now = NowNs();
  const uint8_t status = StatusAt(now);
  Advance(NextStatusChange(now) - now);
  return status;
}

void Machine::Advance(int64_t ns) {
  const int64_t target = clock_.now_ns() + ns;
  for (;;) {
    const int64_t next_event = std::min(next_retrace_ns_, next_frame_start_ns_);
    if (next_event > target) break;
    clock_.AdvanceTo(next_event);
    if (next_event == next_retrace_ns_) {
      next_retrace_ns_ += kFrameNs;
      // A person watching gets each frame at its own moment, not all of a long delay's at once.
      clock_.Pace(next_event);
      PublishFrame();
    } else {
      next_frame_start_ns_ += kFrameNs;
      StartFrame();
    }
  }
  clock_.AdvanceTo(target);
  clock_.Pace(next_retrace_ns_);
  CheckStop();
}

void Machine::StartFrame() {
  frame_start_dac_ = dac_;
  dac_log_.clear();
  // A host that fell behind lets emulated time skip whole frames, keeping the beam's phase.
  const int64_t behind = clock_.FramesBehind();
  if (behind > 1) {
    const int64_t skip = behind * kFrameNs;
    clock_.AdvanceTo(clock_.now_ns() + skip);
    next_retrace_ns_ += skip;
    next_frame_start_ns_ += skip;
  }
}

Frame Machine::SnapshotFrame() const {
  Frame f;
  f.time_ns = clock_.now_ns();
  f.cells = text_;
  f.rows = rows_;
  f.font_height = rows_ > kBaseRows ? 8 : 16;
  f.cursor_column = cursor_column_;
  f.cursor_row = cursor_row_;
  f.cursor_visible = cursor_shape_.Visible();
  f.cursor_start = cursor_shape_.start;
  f.cursor_end = cursor_shape_.end;
  f.blink_on = (frames_published_ / 16) % 2 == 0;
  f.dac_at_start = frame_start_dac_;
  f.dac_writes = dac_log_;
  f.keyboard_flags = keyboard_flags_;
  return f;
}

void Machine::PublishFrame() {
  const Frame frame = SnapshotFrame();
  ++frames_published_;
  in_front_end_ = true;
  front_end_.OnFrame(*this, frame);
  in_front_end_ = false;
}

void Machine::CheckStop() {
  if (in_front_end_) return;
  if (end_requested_) {
    const int code = *end_requested_;
    end_requested_.reset();
    EndProgram(code);
  }
  if (stop_requested_) {
    stop_requested_ = false;
    throw RunStopped{};
  }
}

// ---------------------------------------------------------------- DAC

void Machine::SetDacEntry(uint8_t index, uint8_t r, uint8_t g, uint8_t b) {
  const Rgb6 colour{static_cast<uint8_t>(r & 0x3F), static_cast<uint8_t>(g & 0x3F),
                    static_cast<uint8_t>(b & 0x3F)};
  dac_[index] = colour;
  const BeamPosition p = BeamAt(clock_.now_ns());
  if (p.line < kVisibleLines) {
    // In the horizontal blanking the change shows from the next line; in the shown part of a
    // line we count the whole line as changed.
    const int first_line = p.line + (p.in_line_ns >= kDisplayEndNs ? 1 : 0);
    dac_log_.push_back(DacWrite{static_cast<uint16_t>(first_line), index, colour});
  }
  // Writes during vertical blanking belong to the next frame's starting palette.
}

// ---------------------------------------------------------------- video BIOS

void Machine::ReadDisplayCombination(uint8_t& al, uint8_t& bl) const {
  al = 0x1A;
  // A VGA colour display where 50 rows can be shown; a colour graphics adapter, which cannot
  // switch to the 8x8 font, where they cannot.
  bl = options_.can_show_50_lines ? 0x08 : 0x02;
}

// ---------------------------------------------------------------- screen slots

void Machine::InitScreenSlots() {
  for (auto& slot : slots_) slot.reset();
  slots_ready_ = true;
}

void Machine::SaveScreenSlot(int n) {
  if (!slots_ready_ || n < 1 || n > 10) return;
  ScreenSlot slot;
  std::memcpy(slot.cells.data(), text_.data(), slot.cells.size());
  slot.column = cursor_column_;
  slot.row = cursor_row_;
  // The BIOS keeps the shape's line numbers; the hiding bit is not part of them.
  slot.start_line = cursor_shape_.start & 0x1F;
  slot.end_line = cursor_shape_.end & 0x1F;
  slots_[n] = slot;
}

void Machine::RestoreScreenSlot(int n) {
  if (!slots_ready_ || n < 1 || n > 10 || !slots_[n]) return;
  const ScreenSlot& slot = *slots_[n];
  std::memcpy(text_.data(), slot.cells.data(), slot.cells.size());
  MoveCursor(slot.column, slot.row);
  if (slot.start_line == 0 && slot.end_line == 0) {
    HideCursor();
  } else {
    SetCursorShape(slot.start_line, slot.end_line);
  }
}

}  // namespace vz
