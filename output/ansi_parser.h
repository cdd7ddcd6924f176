// The ANSI driver's parser: bytes in, events out (text, form feed and bell, a finished
// ESC [ parameters final-byte sequence, a sequence broken off). It knows the grammar and the
// DOS driver's limits, and nothing of the screen: what an event does is its executor's affair.
#pragma once

#include <array>
#include <cstdint>

namespace vz {

// The bytes of a sequence in progress, from the one after its ESC, so that a failed sequence can
// be shown as it came. Ten are held; the bytes after them are not kept.
struct AnsiHeld {
  static constexpr int kLimit = 10;
  std::array<uint8_t, kLimit> bytes{};
  uint8_t count = 0;

  const uint8_t* begin() const { return bytes.data(); }
  const uint8_t* end() const { return bytes.data() + count; }
};

// A finished sequence, its parameters converted as the DOS driver converts them: the decimal
// value of at most five digits, held in 16 bits (above 32767 it reads as negative); an absent
// parameter counts as 1 and is marked as defaulted. All five are converted, whatever `count`.
struct AnsiSequence {
  static constexpr int kMaxParams = 5;
  uint8_t final_byte = 0;
  int count = 1;  // the parameters given: one more than the semicolons
  std::array<int16_t, kMaxParams> values{};
  std::array<bool, kMaxParams> defaulted{};
  AnsiHeld held;  // for an executor that shows an unknown final byte's sequence as text
};

// Where the parser's events go (the executor).
class AnsiEvents {
 public:
  virtual ~AnsiEvents() = default;
  // A byte outside a sequence: anything but ESC (27), form feed (12) and bell (7).
  virtual void OnText(uint8_t byte) = 0;
  // A form feed or bell outside a sequence.
  virtual void OnControl(uint8_t byte) = 0;
  // A sequence ended by a final byte: anything but a digit, ";", "=" or "?" after ESC [.
  virtual void OnSequence(const AnsiSequence& sequence) = 0;
  // A sequence broken off (ESC and a byte other than "[", two semicolons in a row, a sixth
  // parameter), its held bytes to be shown as they came.
  virtual void OnAbandoned(const AnsiHeld& held) = 0;
};

class AnsiParser {
 public:
  static constexpr int kMaxDigits = 5;

  explicit AnsiParser(AnsiEvents& events) : events_(events) {}

  // Feeds one byte; an event, if any, is sent before this returns.
  void Put(uint8_t byte);
  // Forgets the sequence in progress: back to text, nothing held, no parameters.
  void Reset();

 private:
  enum class State : uint8_t {
    kText,
    kSawEscape,     // after ESC
    kSawBracket,    // after ESC [
    kSawSeparator,  // after a semicolon
    kInNumber,      // inside a parameter
  };
  struct ParamText {
    std::array<uint8_t, kMaxDigits> digits{};
    uint8_t length = 0;
  };

  // One method per state of the transition table.
  void OnText(uint8_t byte);
  void OnSawEscape(uint8_t byte);
  void OnParameterByte(uint8_t byte);  // SawBracket, SawSeparator and InNumber alike

  void Abandon();
  void Finish(uint8_t final_byte);

  AnsiEvents& events_;
  State state_ = State::kText;
  AnsiHeld held_;
  std::array<ParamText, AnsiSequence::kMaxParams> param_text_{};
  int param_count_ = 1;
};

}  // namespace vz
