/*
 * Takes a byte stream one byte at a time, draws plain text on the console and carries out ESC [
 * sequences. A state machine collects digits and raw bytes until a final byte arrives; the digits
 * are then converted, the command runs and the sequence state is cleared. Sequences that break the
 * grammar or end in an unknown byte are drawn from the raw bytes kept. Cursor and attribute are
 * read back from the Machine when a command needs them, while reverse, bright and the saved
 * position live here across sequences.
 */
#include "output/ansi_terminal.h"

#include <string>

#include "machine/machine.h"
#include "output/remote_link.h"

namespace vz {

namespace {
constexpr uint8_t kEscByte = 27;
constexpr uint8_t kFormFeed = 12;
constexpr uint8_t kBell = 7;

// The PC colour of an ANSI colour's last digit (ANSI orders red-green-blue, the PC blue-green-red).
constexpr std::array<uint8_t, 8> kPcColourOfAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

bool IsDigit(uint8_t b) {
  return b >= '0' && b <= '9';
}

// Sums and differences as the 16-bit signed registers of the original compute them.
int16_t Wrap16(int value) {
  return static_cast<int16_t>(static_cast<uint16_t>(value));
}

uint8_t SwapNibbles(uint8_t a) {
  return static_cast<uint8_t>(((a << 4) | (a >> 4)) & 0xFF);
}
}  // namespace

AnsiTerminal::AnsiTerminal(Machine& pc, RemoteLink& link) : pc_(pc), link_(link) {
  AnsiReset();
}

// Reverse, bright and the saved position are left alone, as they must outlast a sequence. The
// defaulted flags need clearing because conversion sets them but never clears one.
void AnsiTerminal::AnsiReset() {
  pending_count_ = 0;
  for (ParamText& text : param_text_) text.length = 0;
  param_defaulted_.fill(false);
  param_count_ = 1;
  state_ = AnsiState::kText;
}

// ---------------------------------------------------------------- byte intake

void AnsiTerminal::AnsiPut(uint8_t b) {
  // Storing comes before the state is looked at, so the final byte is among those Replay shows.
  // Once the buffer is full, further bytes are missing from a replay but are still parsed.
  if (pending_count_ < kPendingLimit) pending_[pending_count_++] = b;
  switch (state_) {
    case AnsiState::kText:
      OnText(b);
      break;
    case AnsiState::kSawEscape:
      OnSawEscape(b);
      break;
    case AnsiState::kSawBracket:
    case AnsiState::kSawSeparator:
    case AnsiState::kInNumber:
      OnParameterByte(b);
      break;
  }
}

void AnsiTerminal::OnText(uint8_t b) {
  if (b == kEscByte) {
    state_ = AnsiState::kSawEscape;
  } else if (b == kFormFeed) {
    CallHook(form_feed_hook);
  } else if (b == kBell) {
    CallHook(bell_hook);
  } else {
    pc_.ConsoleWriteByte(b);
  }
  // The ESC that opens a sequence is not kept: a failed sequence replays from the byte after it.
  pending_count_ = 0;
}

void AnsiTerminal::OnSawEscape(uint8_t b) {
  if (b == '[') {
    state_ = AnsiState::kSawBracket;
  } else {
    Abandon();
  }
}

void AnsiTerminal::OnParameterByte(uint8_t b) {
  if (IsDigit(b)) {
    ParamText& text = param_text_[param_count_ - 1];
    if (text.length < kParamDigits) text.digits[text.length++] = b;
    state_ = AnsiState::kInNumber;
  } else if (b == '=' || b == '?') {
    // Private-mode markers are ignored; the byte stays pending.
  } else if (b == ';') {
    // Two separators with no digit between them break the sequence, but a leading one is accepted:
    // ESC [;5H leaves the first parameter empty, so it counts as 1 and the cursor goes to row 1,
    // column 5.
    if (state_ == AnsiState::kSawSeparator) {
      Abandon();
      return;
    }
    state_ = AnsiState::kSawSeparator;
    if (++param_count_ == kParamCount + 1) Abandon();
  } else {
    // Execution reads the collected digits and the pending bytes, so the reset must come after it.
    AnsiExecute(b);
    AnsiReset();
  }
}

void AnsiTerminal::CallHook(Hook hook) {
  // With the slot empty a form feed or bell in text does nothing at all.
  if (hook != nullptr) hook();
}

void AnsiTerminal::Abandon() {
  // A broken sequence is shown as it came, each byte with the console's own meaning.
  for (int i = 0; i < pending_count_; ++i) pc_.ConsoleWriteByte(pending_[i]);
  AnsiReset();
}

void AnsiTerminal::Replay() {
  // An unknown final byte: the sequence is shown as text, with the hooks of the text path.
  for (int i = 0; i < pending_count_; ++i) {
    const uint8_t b = pending_[i];
    if (b == kFormFeed) {
      CallHook(form_feed_hook);
    } else if (b == kBell) {
      CallHook(bell_hook);
    } else {
      pc_.ConsoleWriteByte(b);
    }
  }
}

// ---------------------------------------------------------------- execution

void AnsiTerminal::ConvertParams(uint8_t final_byte) {
  // The conversion covers absent parameters too, since CursorTo reads the second even when no
  // semicolon came: ESC [5H means row 5, column 1.
  for (int i = 0; i < kParamCount; ++i) {
    const ParamText& text = param_text_[i];
    if (text.length == 0) {
      param_value_[i] = 1;
      param_defaulted_[i] = true;
      continue;
    }
    int value = 0;
    for (int d = 0; d < text.length; ++d) value = value * 10 + (text.digits[d] - '0');
    // Five digits can exceed 16 bits: 99999 leaves 34463, which reads as -31073.
    param_value_[i] = Wrap16(value);  // 99999 keeps its low 16 bits
  }
  if ((final_byte == 'J' || final_byte == 'K') && param_defaulted_[0]) {
    param_value_[0] = kEraseDefaultToEnd ? 0 : 2;
  }
  if (final_byte >= 'A' && final_byte <= 'D' && param_value_[0] == 0) param_value_[0] = 1;
}

void AnsiTerminal::AnsiExecute(uint8_t final_byte) {
  ConvertParams(final_byte);
  switch (final_byte) {
    case 'H':
    case 'f':
      CursorTo();
      break;
    case 'A':
      CursorBy(0, -1);
      break;
    case 'B':
      CursorBy(0, 1);
      break;
    case 'C':
      CursorBy(1, 0);
      break;
    case 'D':
      CursorBy(-1, 0);
      break;
    case 'J':
      EraseDisplay();
      break;
    case 'K':
      EraseLine();
      break;
    case 'h':
    case 'l':
      SetMode();
      break;
    case 'm':
      SelectGraphicRendition();
      break;
    case 'n':
      DeviceStatusReport();
      break;
    case 's':
      SavePosition();
      break;
    case 'u':
      RestorePosition();
      break;
    default:
      Replay();
  }
}

// Only the lower side is clamped. Column -5 becomes 1, but column 300 is cut to its low byte and
// reaches the console as 44.
void AnsiTerminal::ClampedMove(int column, int row) {
  int16_t c = Wrap16(column);
  int16_t r = Wrap16(row);
  if (c < 1) c = 1;
  if (r < 1) r = 1;
  // Cut to the 8 bits of the console's move, which ignores a position off the screen.
  pc_.MoveCursor(static_cast<uint8_t>(c), static_cast<uint8_t>(r));
}

void AnsiTerminal::CursorTo() {
  ClampedMove(param_value_[1], param_value_[0]);
}

void AnsiTerminal::CursorBy(int d_column, int d_row) {
  const int p1 = param_value_[0];
  ClampedMove(Wrap16(pc_.CursorColumn() + d_column * p1), Wrap16(pc_.CursorRow() + d_row * p1));
}

void AnsiTerminal::EraseDisplay() {
  const int column = pc_.CursorColumn();
  const int row = pc_.CursorRow();
  switch (param_value_[0]) {
    case 0:
      EraseRegion(column, row, screen_columns_, kScreenRows);
      break;
    case 1:
      EraseRegion(1, 1, column, row);
      break;
    case 2:
      pc_.ClearScreen();
      break;
    default:
      break;
  }
}

void AnsiTerminal::EraseLine() {
  // ConvertParams has given an absent parameter the default meant for J. K without one erases to
  // the end of the line, while an explicit ESC [2K still clears the whole row.
  if (param_defaulted_[0]) param_value_[0] = 0;
  const int column = pc_.CursorColumn();
  const int row = pc_.CursorRow();
  switch (param_value_[0]) {
    case 0:
      pc_.ClearToEol();
      break;
    case 1:
      EraseRegion(1, row, column, row);
      break;
    case 2:
      EraseRegion(1, row, screen_columns_, row);
      break;
    default:
      break;
  }
}

void AnsiTerminal::SetMode() {
  if constexpr (kScreenModeLocked) return;
  const int16_t mode = param_value_[0];
  if (mode < 0 || mode > 3) return;
  pc_.SetTextMode(mode);
  // The erase commands take their right edge from this width, so it has to change together with
  // the mode.
  screen_columns_ = mode <= 1 ? 40 : 80;
}

void AnsiTerminal::SelectGraphicRendition() {
  // Parameters apply left to right, each reading the attribute the one before it wrote. From 0x07,
  // ESC [1;31m gives 0x0F and then 0x0C: the colour replaces the low nibble and the bright flag
  // puts bit 3 back.
  for (int i = 0; i < param_count_; ++i) {
    uint8_t a = pc_.CurrentAttr();
    // While reverse is on the console holds the swapped attribute. It is turned back first, or a
    // colour change would land in the wrong nibble.
    if (reverse_on_) a = SwapNibbles(a);
    const uint8_t f = a & 0x0F;
    const uint8_t g = a & 0xF0;
    const int value = param_value_[i];
    if (value == 0) {
      a = 7;
      reverse_on_ = false;
      bright_on_ = false;
    } else if (value == 1 || value == 4) {
      bright_on_ = true;
    } else if (value == 5) {
      a |= 0x80;
    } else if (value == 7) {
      reverse_on_ = true;
    } else if (value == 8) {
      a = 0;
    } else if (value == 27) {
      reverse_on_ = false;
    } else if (value >= 30 && value <= 37) {
      a = static_cast<uint8_t>(g | kPcColourOfAnsi[value - 30]);
    } else if (value >= 40 && value <= 47) {
      a = static_cast<uint8_t>(f | (kPcColourOfAnsi[value - 40] << 4));
    }
    if (reverse_on_) {
      a = SwapNibbles(a);
      // Swapping moves a bright foreground bit into the blink bit: 0x0F becomes 0xF0, and the mask
      // leaves 0x70.
      if (kReverseClearsBlink) a &= 0x7F;
    }
    if (bright_on_) a |= 0x08;
    pc_.SetCurrentAttr(a);
  }
}

void AnsiTerminal::DeviceStatusReport() {
  if (param_value_[0] != 6) return;
  // Column first, then row; eight characters hold two two-digit numbers.
  const std::string report =
      "\x1b[" + std::to_string(pc_.CursorColumn()) + ";" + std::to_string(pc_.CursorRow()) + "R";
  link_.RemoteWriteString(report.substr(0, 8));
}

void AnsiTerminal::SavePosition() {
  saved_column_ = static_cast<uint8_t>(pc_.CursorColumn());
  saved_row_ = static_cast<uint8_t>(pc_.CursorRow());
}

void AnsiTerminal::RestorePosition() {
  pc_.MoveCursor(saved_column_, saved_row_);
}

// ---------------------------------------------------------------- erasing

void AnsiTerminal::EraseColumns(int a, int b) {
  pc_.MoveCursor(a, pc_.CursorRow());
  // A run to the right edge uses ClearToEol in place of spaces, so no character is written in the
  // last column.
  if (b == screen_columns_) {
    pc_.ClearToEol();
    return;
  }
  for (int i = a; i <= b; ++i) pc_.ConsoleWriteByte(' ');
}

// Both corners are inclusive and the cells between them are taken in reading order. From column
// 10, row 5 to the bottom right corner, that is row 5 from column 10 on, then rows 6 to 25 in
// full. EraseColumns moves the cursor, so its old position is put back at the end.
void AnsiTerminal::EraseRegion(int x1, int y1, int x2, int y2) {
  const int column = pc_.CursorColumn();
  const int row = pc_.CursorRow();
  pc_.MoveCursor(x1, y1);
  if (y1 == y2) {
    EraseColumns(x1, x2);
  } else {
    EraseColumns(x1, screen_columns_);
    for (int y = y1 + 1; y <= y2 - 1; ++y) {
      pc_.MoveCursor(1, y);
      EraseColumns(1, screen_columns_);
    }
    pc_.MoveCursor(1, y2);
    EraseColumns(1, x2);
  }
  pc_.MoveCursor(column, row);
}

}  // namespace vz
