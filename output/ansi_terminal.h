// The ANSI driver: draws a byte stream of text and ESC [ parameters final-byte sequences on the
// console. It keeps no screen of its own; cursor, attribute and cells belong to the Machine.
#pragma once

#include <array>
#include <cstdint>

namespace vz {

class Machine;
class RemoteLink;

enum class AnsiState : uint8_t {
  kText = 0,
  kSawEscape = 1,     // after ESC
  kSawBracket = 2,    // after ESC [
  kSawSeparator = 3,  // after a semicolon
  kInNumber = 4,      // inside a parameter
};

// Fixed at build time. The mode command is locked, so the screen stays 80 columns.
inline constexpr bool kScreenModeLocked = true;
inline constexpr bool kEraseDefaultToEnd = false;  // J and K without a parameter: mode 2
inline constexpr bool kReverseClearsBlink = true;
inline constexpr uint16_t kScreenRows = 25;  // bottom row for erasing to the end of the screen

class AnsiTerminal {
 public:
  static constexpr int kPendingLimit = 10;
  static constexpr int kParamCount = 5;
  static constexpr int kParamDigits = 5;
  using Hook = void (*)();

  // Construction is the unit's start-up: it runs AnsiReset.
  AnsiTerminal(Machine& pc, RemoteLink& link);

  // Forgets the sequence in progress: pending bytes, parameter texts and flags, back to Text.
  // Parameter values, the attribute flags and the saved position stay.
  void AnsiReset();
  // Feeds one byte.
  void AnsiPut(uint8_t b);

  // For tests and tools: the parser and attribute state.
  AnsiState State() const { return state_; }
  int PendingCount() const { return pending_count_; }
  int ParamCount() const { return param_count_; }
  int16_t ParamValue(int i) const { return param_value_[i - 1]; }
  bool ReverseOn() const { return reverse_on_; }
  bool BrightOn() const { return bright_on_; }
  uint16_t ScreenColumns() const { return screen_columns_; }

  // FormFeedHook and BellHook: the slots called for form feed (12) and bell (7) on the text and
  // replay paths. The magazine installs neither; while empty, both bytes do nothing there.
  Hook form_feed_hook = nullptr;
  Hook bell_hook = nullptr;

 private:
  struct ParamText {
    std::array<uint8_t, kParamDigits> digits{};
    uint8_t length = 0;
  };

  // One method per state of the transition table.
  void OnText(uint8_t b);
  void OnSawEscape(uint8_t b);
  void OnParameterByte(uint8_t b);  // SawBracket, SawSeparator and InNumber alike

  void Abandon();
  void AnsiExecute(uint8_t final_byte);
  void ConvertParams(uint8_t final_byte);
  void Replay();
  static void CallHook(Hook hook);

  // One method per final byte.
  void CursorTo();                         // H, f
  void CursorBy(int d_column, int d_row);  // A, B, C, D (multiples of P1)
  void EraseDisplay();                     // J
  void EraseLine();                        // K
  void SetMode();                          // h, l
  void SelectGraphicRendition();           // m
  void DeviceStatusReport();               // n
  void SavePosition();                     // s
  void RestorePosition();                  // u

  void ClampedMove(int column, int row);
  void EraseRegion(int x1, int y1, int x2, int y2);
  void EraseColumns(int a, int b);

  Machine& pc_;
  RemoteLink& link_;

  AnsiState state_ = AnsiState::kText;
  std::array<uint8_t, kPendingLimit> pending_{};
  uint8_t pending_count_ = 0;
  std::array<ParamText, kParamCount> param_text_{};
  uint8_t param_count_ = 1;
  std::array<int16_t, kParamCount> param_value_{};
  std::array<bool, kParamCount> param_defaulted_{};

  bool reverse_on_ = false;
  bool bright_on_ = false;
  uint8_t saved_column_ = 1;
  uint8_t saved_row_ = 1;
  uint16_t screen_columns_ = 80;
};

}  // namespace vz
