#include "output/ansi_executor.h"

#include <string>

#include "formats/ansi_colours.h"
#include "machine/machine.h"
#include "output/remote_link.h"

namespace vz {

namespace {
constexpr uint8_t kFormFeed = 12;
constexpr uint8_t kBell = 7;

// Sums and differences as the 16-bit signed registers of the original compute them.
int16_t Wrap16(int value) {
  return static_cast<int16_t>(static_cast<uint16_t>(value));
}

uint8_t SwapNibbles(uint8_t a) {
  return static_cast<uint8_t>(((a << 4) | (a >> 4)) & 0xFF);
}

void CallHook(const std::function<void()>& hook) {
  // With the slot empty a form feed or bell does nothing at all.
  if (hook) hook();
}
}  // namespace

void AnsiExecutor::OnText(uint8_t byte) {
  pc_.ConsoleWriteByte(byte);
}

void AnsiExecutor::OnControl(uint8_t byte) {
  CallHook(byte == kFormFeed ? hooks_.form_feed : hooks_.bell);
}

void AnsiExecutor::OnAbandoned(const AnsiHeld& held) {
  // A broken sequence is shown as it came, each byte with the console's own meaning (so a bell
  // sounds the console's bell and a form feed is drawn as its glyph; no hook is called).
  for (uint8_t byte : held) pc_.ConsoleWriteByte(byte);
}

void AnsiExecutor::Replay(const AnsiHeld& held) {
  // An unknown final byte: the sequence is shown as text, with the hooks of the text path.
  for (uint8_t byte : held) {
    if (byte == kFormFeed || byte == kBell) {
      OnControl(byte);
    } else {
      pc_.ConsoleWriteByte(byte);
    }
  }
}

void AnsiExecutor::OnSequence(const AnsiSequence& sequence) {
  const uint8_t f = sequence.final_byte;
  int p1 = sequence.values[0];
  const int p2 = sequence.values[1];
  if ((f == 'J' || f == 'K') && sequence.defaulted[0]) p1 = kEraseDefaultToEnd ? 0 : 2;
  if (f >= 'A' && f <= 'D' && p1 == 0) p1 = 1;
  switch (f) {
    case 'H':
    case 'f':
      CursorTo(p1, p2);
      break;
    case 'A':
      CursorBy(0, -1, p1);
      break;
    case 'B':
      CursorBy(0, 1, p1);
      break;
    case 'C':
      CursorBy(1, 0, p1);
      break;
    case 'D':
      CursorBy(-1, 0, p1);
      break;
    case 'J':
      EraseDisplay(p1);
      break;
    case 'K':
      EraseLine(sequence.defaulted[0] ? 0 : p1);
      break;
    case 'h':
    case 'l':
      break;  // the screen mode is locked
    case 'm':
      SelectGraphicRendition(sequence);
      break;
    case 'n':
      DeviceStatusReport(p1);
      break;
    case 's':
      SavePosition();
      break;
    case 'u':
      RestorePosition();
      break;
    default:
      Replay(sequence.held);
  }
}

void AnsiExecutor::ClampedMove(int column, int row) {
  int16_t c = Wrap16(column);
  int16_t r = Wrap16(row);
  if (c < 1) c = 1;
  if (r < 1) r = 1;
  // Cut to the 8 bits of the console's move, which ignores a position off the screen.
  pc_.MoveCursor(static_cast<uint8_t>(c), static_cast<uint8_t>(r));
}

void AnsiExecutor::CursorTo(int p1, int p2) {
  ClampedMove(p2, p1);
}

void AnsiExecutor::CursorBy(int d_column, int d_row, int p1) {
  ClampedMove(Wrap16(pc_.CursorColumn() + d_column * p1), Wrap16(pc_.CursorRow() + d_row * p1));
}

void AnsiExecutor::EraseDisplay(int p1) {
  const int column = pc_.CursorColumn();
  const int row = pc_.CursorRow();
  switch (p1) {
    case 0:
      EraseRegion(column, row, kScreenColumns, kScreenRows);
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

void AnsiExecutor::EraseLine(int p1) {
  const int column = pc_.CursorColumn();
  const int row = pc_.CursorRow();
  switch (p1) {
    case 0:
      pc_.ClearToEol();
      break;
    case 1:
      EraseRegion(1, row, column, row);
      break;
    case 2:
      EraseRegion(1, row, kScreenColumns, row);
      break;
    default:
      break;
  }
}

void AnsiExecutor::SelectGraphicRendition(const AnsiSequence& sequence) {
  for (int i = 0; i < sequence.count; ++i) {
    uint8_t a = pc_.CurrentAttr();
    if (reverse_on_) a = SwapNibbles(a);
    const uint8_t f = a & 0x0F;
    const uint8_t g = a & 0xF0;
    const int value = sequence.values[i];
    if (value == 0) {
      a = 7;
      reverse_on_ = false;
      bright_on_ = false;
    } else if (value == 1 || value == 4) {
      // A colour text screen cannot underline (4): underlined text shows bright, as bold does.
      bright_on_ = true;
    } else if (value == 5) {
      a |= kAttrBlink;
    } else if (value == 7) {
      reverse_on_ = true;
    } else if (value == 8) {
      a = 0;
    } else if (value == 27) {
      reverse_on_ = false;
    } else if (value >= 30 && value <= 37) {
      a = static_cast<uint8_t>(g | PcColourOfAnsi(value - 30));
    } else if (value >= 40 && value <= 47) {
      a = static_cast<uint8_t>(f | (PcColourOfAnsi(value - 40) << 4));
    }
    if (reverse_on_) {
      a = SwapNibbles(a);
      if (kReverseClearsBlink) a &= ~kAttrBlink;
    }
    if (bright_on_) a |= kAttrBright;
    pc_.SetCurrentAttr(a);
  }
}

void AnsiExecutor::DeviceStatusReport(int p1) {
  if (p1 != 6) return;
  // Column first, then row; eight characters hold two two-digit numbers.
  const std::string report =
      "\x1b[" + std::to_string(pc_.CursorColumn()) + ";" + std::to_string(pc_.CursorRow()) + "R";
  link_.RemoteWriteString(report.substr(0, 8));
}

void AnsiExecutor::SavePosition() {
  saved_column_ = static_cast<uint8_t>(pc_.CursorColumn());
  saved_row_ = static_cast<uint8_t>(pc_.CursorRow());
}

void AnsiExecutor::RestorePosition() {
  pc_.MoveCursor(saved_column_, saved_row_);
}

// ---------------------------------------------------------------- erasing

void AnsiExecutor::EraseColumns(int a, int b) {
  pc_.MoveCursor(a, pc_.CursorRow());
  if (b == kScreenColumns) {
    pc_.ClearToEol();
    return;
  }
  for (int i = a; i <= b; ++i) pc_.ConsoleWriteByte(' ');
}

void AnsiExecutor::EraseRegion(int x1, int y1, int x2, int y2) {
  const int column = pc_.CursorColumn();
  const int row = pc_.CursorRow();
  pc_.MoveCursor(x1, y1);
  if (y1 == y2) {
    EraseColumns(x1, x2);
  } else {
    EraseColumns(x1, kScreenColumns);
    for (int y = y1 + 1; y <= y2 - 1; ++y) {
      pc_.MoveCursor(1, y);
      EraseColumns(1, kScreenColumns);
    }
    pc_.MoveCursor(1, y2);
    EraseColumns(1, x2);
  }
  pc_.MoveCursor(column, row);
}

}  // namespace vz
