#include "host/terminal/key_decoder.h"

#include <charconv>
#include <optional>

#include "formats/cp437.h"
#include "formats/utf8.h"

namespace vz {

namespace {
constexpr uint8_t kEsc = 27;
constexpr std::size_t kLongestSequence = 32;  // longer ones are noise and are dropped
// An X10 mouse report: ESC [ M and three raw bytes (button, column, row), any of 32-255.
constexpr int kX10MouseReportBytes = 3;

TerminalKey Key(PcKey key) {
  return TerminalKey{TerminalKey::Kind::kKey, key};
}
TerminalKey Extended(uint8_t scan_code) {
  return Key(ExtendedKey(scan_code));
}

constexpr PcKey kEnterKey{13, scan::kEnter};
constexpr PcKey kEscapeKey{27, scan::kEscape};

bool IsParameter(uint8_t byte) {
  return byte >= 0x20 && byte <= 0x3F;  // parameters and intermediates
}
bool IsFinal(uint8_t byte) {
  return byte >= 0x40 && byte <= 0x7E;
}

// The final byte shared by the CSI and SS3 forms: arrows, Home, End, F1-F4.
std::optional<TerminalKey> FinalLetterKey(char final_byte) {
  switch (final_byte) {
    case 'A':
      return Extended(scan::kUp);
    case 'B':
      return Extended(scan::kDown);
    case 'C':
      return Extended(scan::kRight);
    case 'D':
      return Extended(scan::kLeft);
    case 'H':
      return Extended(scan::kHome);
    case 'F':
      return Extended(scan::kEnd);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return Extended(static_cast<uint8_t>(scan::kF1 + (final_byte - 'P')));
    default:
      return std::nullopt;
  }
}

// ESC [ n ~ in the xterm, VT220 and rxvt numbering; modifiers after a ';' do not matter.
std::optional<TerminalKey> TildeKey(int n) {
  switch (n) {
    case 1:
    case 7:
      return Extended(scan::kHome);
    case 2:
      return Extended(scan::kIns);
    case 3:
      return Extended(scan::kDel);
    case 4:
    case 8:
      return Extended(scan::kEnd);
    case 5:
      return Extended(scan::kPgUp);
    case 6:
      return Extended(scan::kPgDn);
    default:
      break;
  }
  if (n >= 11 && n <= 15) return Extended(static_cast<uint8_t>(scan::kF1 + n - 11));
  if (n >= 17 && n <= 21) return Extended(static_cast<uint8_t>(scan::kF1 + 5 + n - 17));
  return std::nullopt;
}

// The key of a whole ESC O sequence, if it is one.
std::optional<TerminalKey> Ss3Key(std::string_view seq) {
  if (seq.back() == 'M') return Key(kEnterKey);  // the keypad's Enter in application mode
  return FinalLetterKey(seq.back());
}

// The key of a whole ESC [ sequence, if it is one (reports and keys we do not know are not).
std::optional<TerminalKey> CsiKey(std::string_view seq) {
  const char final_byte = seq.back();
  if (const auto key = FinalLetterKey(final_byte)) return key;
  if (final_byte == 'Z') return Extended(scan::kTab);  // Shift-Tab
  if (final_byte != '~') return std::nullopt;
  int n = 0;
  const char* first = seq.data() + 2;
  const char* last = seq.data() + seq.size() - 1;
  const auto [end, ec] = std::from_chars(first, last, n);
  if (ec != std::errc() || end == first) return std::nullopt;
  return TildeKey(n);
}

// A byte on its own: a character, or a control key.
void PlainKey(uint8_t byte, std::vector<TerminalKey>& out) {
  switch (byte) {
    case 3:
      out.push_back(TerminalKey{TerminalKey::Kind::kCtrlBreak, {}});
      return;
    case 26:
      out.push_back(TerminalKey{TerminalKey::Kind::kSuspend, {}});
      return;
    case 10:
    case 13:
      out.push_back(Key(kEnterKey));
      return;
    case 8:
    case 127:
      out.push_back(Key(PcKey{8, scan::kBackspace}));
      return;
    case 9:
      out.push_back(Key(PcKey{9, scan::kTab}));
      return;
    case 27:
      out.push_back(Key(kEscapeKey));
      return;
    case ' ':
      out.push_back(Key(PcKey{' ', scan::kSpace}));
      return;
    case 0:
      return;  // Ctrl-Space: no PC character
    default:
      break;
  }
  if (byte < 0x80) out.push_back(Key(CharKey(byte)));  // above: no character on its own
}

// A typed character as the CP437 byte above 127 that shows it; none when there is no such byte
// (a typed character never becomes a control byte).
void TypedKey(char32_t code_point, std::vector<TerminalKey>& out) {
  const auto byte = UnicodeToCp437(code_point);
  if (byte && *byte >= 128) out.push_back(Key(CharKey(*byte)));
}
}  // namespace

void KeyDecoder::Feed(std::string_view bytes, int64_t now_ns, std::vector<TerminalKey>& out) {
  // Bytes that come after the pause belong to a new key, not to the held ESC.
  Poll(now_ns, out);
  for (char c : bytes) {
    if (state_ == State::kGround) held_since_ns_ = now_ns;
    Take(static_cast<uint8_t>(c), out);
  }
}

void KeyDecoder::Poll(int64_t now_ns, std::vector<TerminalKey>& out) {
  if (Holding() && now_ns - held_since_ns_ >= kEscapeTimeoutNs) GiveUp(out);
}

void KeyDecoder::Take(uint8_t byte, std::vector<TerminalKey>& out) {
  switch (state_) {
    case State::kGround:
      return InGround(byte, out);
    case State::kEscape:
      return AfterEscape(byte, out);
    case State::kCsiEntry:
    case State::kCsi:
    case State::kSs3:
      return InControlSequence(byte, out);
    case State::kLinuxFunctionKey:
      return InLinuxFunctionKey(byte, out);
    case State::kX10Mouse:
      return InMouseReport();
    case State::kUtf8:
      return InUtf8(byte, out);
  }
}

void KeyDecoder::Hold(State state, uint8_t byte) {
  state_ = state;
  held_ += static_cast<char>(byte);
}

void KeyDecoder::Drop() {
  state_ = State::kGround;
  held_.clear();
}

void KeyDecoder::InGround(uint8_t byte, std::vector<TerminalKey>& out) {
  if (byte == kEsc) {
    Hold(State::kEscape, byte);
  } else if (const char lead = static_cast<char>(byte);
             DecodeUtf8(std::string_view(&lead, 1)).cut_off) {  // it opens a character
    Hold(State::kUtf8, byte);
  } else {
    PlainKey(byte, out);
  }
}

void KeyDecoder::AfterEscape(uint8_t byte, std::vector<TerminalKey>& out) {
  if (byte == '[') return Hold(State::kCsiEntry, byte);
  if (byte == 'O') return Hold(State::kSs3, byte);
  // ESC and then anything else: the Escape key, then that byte on its own.
  Drop();
  out.push_back(Key(kEscapeKey));
  Take(byte, out);
}

void KeyDecoder::InControlSequence(uint8_t byte, std::vector<TerminalKey>& out) {
  if (state_ == State::kCsiEntry && byte == 'M') {
    // The report's raw bytes are taken as they come, whatever they look like, and dropped.
    Drop();
    state_ = State::kX10Mouse;
    mouse_bytes_left_ = kX10MouseReportBytes;
  } else if (state_ == State::kCsiEntry && byte == '[') {
    Hold(State::kLinuxFunctionKey, byte);
  } else if (IsParameter(byte)) {
    Hold(state_ == State::kSs3 ? State::kSs3 : State::kCsi, byte);
    if (held_.size() > kLongestSequence) Drop();
  } else if (IsFinal(byte)) {
    held_ += static_cast<char>(byte);
    FinishControlSequence(out);
  } else {
    // A control byte breaks the sequence off; what was held is dropped.
    Drop();
    Take(byte, out);
  }
}

void KeyDecoder::InLinuxFunctionKey(uint8_t byte, std::vector<TerminalKey>& out) {
  Drop();
  if (byte >= 'A' && byte <= 'E') {
    out.push_back(Extended(static_cast<uint8_t>(scan::kF1 + (byte - 'A'))));
  } else if (!IsFinal(byte)) {
    Take(byte, out);  // a control or a parameter byte breaks it off and counts on its own
  }
}

void KeyDecoder::InMouseReport() {
  if (--mouse_bytes_left_ == 0) Drop();
}

void KeyDecoder::InUtf8(uint8_t byte, std::vector<TerminalKey>& out) {
  held_ += static_cast<char>(byte);
  const Utf8Unit unit = DecodeUtf8(held_);
  if (unit.cut_off) return;
  Drop();
  if (unit.code_point) return TypedKey(*unit.code_point, out);
  // The byte does not continue the character: what came before it is dropped as a bad unit.
  Take(byte, out);
}

bool KeyDecoder::IsReport(std::string_view seq) const {
  if (!keep_reports_ || seq.size() < 4 || seq[1] != '[') return false;
  if (seq.back() == 'R') return seq.find(';') != std::string_view::npos;
  return seq.back() == 'y' && seq[seq.size() - 2] == '$';
}

void KeyDecoder::FinishControlSequence(std::vector<TerminalKey>& out) {
  const bool ss3 = state_ == State::kSs3;
  std::string seq = std::exchange(held_, {});
  Drop();
  if (IsReport(seq)) {
    reports_.push_back(std::move(seq));
    return;
  }
  if (const auto key = ss3 ? Ss3Key(seq) : CsiKey(seq)) out.push_back(*key);
}

void KeyDecoder::GiveUp(std::vector<TerminalKey>& out) {
  const State state = state_;
  const std::string held = std::exchange(held_, {});
  Drop();
  // A cut-off UTF-8 character or mouse report is no key at all.
  if (state == State::kUtf8 || state == State::kX10Mouse) return;
  out.push_back(Key(kEscapeKey));
  for (std::size_t i = 1; i < held.size(); ++i) PlainKey(static_cast<uint8_t>(held[i]), out);
}

}  // namespace vz
