#include "output/ansi_parser.h"

namespace vz {

namespace {
constexpr uint8_t kEscByte = 27;
constexpr uint8_t kFormFeed = 12;
constexpr uint8_t kBell = 7;

bool IsDigit(uint8_t b) {
  return b >= '0' && b <= '9';
}
}  // namespace

void AnsiParser::Reset() {
  held_.count = 0;
  for (ParamText& text : param_text_) text.length = 0;
  param_count_ = 1;
  state_ = State::kText;
}

void AnsiParser::Put(uint8_t byte) {
  switch (state_) {
    case State::kText:
      OnText(byte);
      break;
    case State::kSawEscape:
    case State::kSawBracket:
    case State::kSawSeparator:
    case State::kInNumber:
      // Every byte of a sequence is held while there is room, the one that ends it too.
      if (held_.count < AnsiHeld::kLimit) held_.bytes[held_.count++] = byte;
      state_ == State::kSawEscape ? OnSawEscape(byte) : OnParameterByte(byte);
      break;
  }
}

void AnsiParser::OnText(uint8_t byte) {
  // The ESC that opens a sequence is not held: a failed sequence shows from the byte after it.
  if (byte == kEscByte) {
    state_ = State::kSawEscape;
  } else if (byte == kFormFeed || byte == kBell) {
    events_.OnControl(byte);
  } else {
    events_.OnText(byte);
  }
}

void AnsiParser::OnSawEscape(uint8_t byte) {
  if (byte == '[') {
    state_ = State::kSawBracket;
  } else {
    Abandon();
  }
}

void AnsiParser::OnParameterByte(uint8_t byte) {
  if (IsDigit(byte)) {
    ParamText& text = param_text_[param_count_ - 1];
    if (text.length < kMaxDigits) text.digits[text.length++] = byte;
    state_ = State::kInNumber;
  } else if (byte == '=' || byte == '?') {
    // Private-mode markers are ignored wherever they come; the byte stays held.
  } else if (byte == ';') {
    if (state_ == State::kSawSeparator) {
      Abandon();
      return;
    }
    state_ = State::kSawSeparator;
    if (++param_count_ == AnsiSequence::kMaxParams + 1) Abandon();
  } else {
    Finish(byte);
  }
}

void AnsiParser::Abandon() {
  const AnsiHeld held = held_;
  Reset();
  events_.OnAbandoned(held);
}

void AnsiParser::Finish(uint8_t final_byte) {
  AnsiSequence sequence;
  sequence.final_byte = final_byte;
  sequence.count = param_count_;
  sequence.held = held_;
  for (int i = 0; i < AnsiSequence::kMaxParams; ++i) {
    const ParamText& text = param_text_[i];
    if (text.length == 0) {
      sequence.values[i] = 1;
      sequence.defaulted[i] = true;
      continue;
    }
    int value = 0;
    for (int d = 0; d < text.length; ++d) value = value * 10 + (text.digits[d] - '0');
    // As the 16-bit registers of the original hold it: 99999 keeps its low 16 bits.
    sequence.values[i] = static_cast<int16_t>(static_cast<uint16_t>(value));
  }
  Reset();
  events_.OnSequence(sequence);
}

}  // namespace vz
