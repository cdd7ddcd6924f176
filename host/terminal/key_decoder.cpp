#include "host/terminal/key_decoder.h"

#include <charconv>

#include "formats/cp437.h"

namespace vz {

namespace {
constexpr uint8_t kEsc = 27;
constexpr std::size_t kLongestSequence = 32;  // longer ones are noise and are dropped
// An X10 mouse report: ESC [ M and three raw bytes (button, column, row), any of 32-255.
constexpr std::string_view kX10MouseReport = "\x1b[M";
constexpr std::size_t kX10MouseReportLength = 6;

TerminalKey Key(PcKey key) {
  return TerminalKey{TerminalKey::Kind::kKey, key};
}
TerminalKey Extended(uint8_t scan_code) {
  return Key(ExtendedKey(scan_code));
}

constexpr PcKey kEnterKey{13, scan::kEnter};
constexpr PcKey kEscapeKey{27, scan::kEscape};

// The final byte shared by the CSI and SS3 forms: arrows, Home, End, F1-F4.
bool FinalLetterKey(char final_byte, TerminalKey& key) {
  switch (final_byte) {
    case 'A':
      key = Extended(scan::kUp);
      return true;
    case 'B':
      key = Extended(scan::kDown);
      return true;
    case 'C':
      key = Extended(scan::kRight);
      return true;
    case 'D':
      key = Extended(scan::kLeft);
      return true;
    case 'H':
      key = Extended(scan::kHome);
      return true;
    case 'F':
      key = Extended(scan::kEnd);
      return true;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      key = Extended(static_cast<uint8_t>(scan::kF1 + (final_byte - 'P')));
      return true;
    default:
      return false;
  }
}

// ESC [ n ~ in the xterm, VT220 and rxvt numbering; modifiers after a ';' do not matter.
bool TildeKey(int n, TerminalKey& key) {
  switch (n) {
    case 1:
    case 7:
      key = Extended(scan::kHome);
      return true;
    case 2:
      key = Extended(scan::kIns);
      return true;
    case 3:
      key = Extended(scan::kDel);
      return true;
    case 4:
    case 8:
      key = Extended(scan::kEnd);
      return true;
    case 5:
      key = Extended(scan::kPgUp);
      return true;
    case 6:
      key = Extended(scan::kPgDn);
      return true;
    default:
      break;
  }
  if (n >= 11 && n <= 15) {
    key = Extended(static_cast<uint8_t>(scan::kF1 + n - 11));
    return true;
  }
  if (n >= 17 && n <= 21) {
    key = Extended(static_cast<uint8_t>(scan::kF1 + 5 + n - 17));
    return true;
  }
  return false;
}

std::size_t Utf8Length(uint8_t lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  return 2;
}

// The CP437 byte above 127 that shows a typed Unicode character, or 0 when there is none (a
// typed character never becomes a control byte).
uint8_t Cp437ForTyped(std::string_view utf8) {
  std::size_t at = 0;
  const auto cp = NextUtf8(utf8, at);
  const auto byte = cp ? UnicodeToCp437(*cp) : std::nullopt;
  return byte && *byte >= 128 ? *byte : 0;
}
}  // namespace

void KeyDecoder::Feed(std::string_view bytes, int64_t now_ns, std::vector<TerminalKey>& out) {
  // Bytes that come after the pause belong to a new key, not to the held ESC.
  Poll(now_ns, out);
  for (char c : bytes) {
    if (held_.empty()) held_since_ns_ = now_ns;
    DecodeByte(static_cast<uint8_t>(c), out);
  }
}

void KeyDecoder::Poll(int64_t now_ns, std::vector<TerminalKey>& out) {
  if (!held_.empty() && now_ns - held_since_ns_ >= kEscapeTimeoutNs) GiveUpSequence(out);
}

void KeyDecoder::GiveUpSequence(std::vector<TerminalKey>& out) {
  const std::string held = std::move(held_);
  held_.clear();
  if (static_cast<uint8_t>(held[0]) != kEsc) return;  // a cut-off UTF-8 character
  if (held.starts_with(kX10MouseReport)) return;      // a cut-off mouse report
  out.push_back(Key(kEscapeKey));
  for (std::size_t i = 1; i < held.size(); ++i) DecodePlain(static_cast<uint8_t>(held[i]), out);
}

void KeyDecoder::DecodeByte(uint8_t byte, std::vector<TerminalKey>& out) {
  if (held_.empty()) {
    if (byte == kEsc || (byte >= 0xC0 && byte < 0xF8)) {
      held_.assign(1, static_cast<char>(byte));
    } else {
      DecodePlain(byte, out);
    }
    return;
  }
  if (static_cast<uint8_t>(held_[0]) != kEsc) {  // inside a UTF-8 character
    if ((byte & 0xC0) != 0x80) {
      held_.clear();
      DecodeByte(byte, out);
      return;
    }
    held_ += static_cast<char>(byte);
    if (held_.size() == Utf8Length(static_cast<uint8_t>(held_[0]))) {
      const uint8_t c = Cp437ForTyped(held_);
      held_.clear();
      if (c != 0) out.push_back(Key(CharKey(c)));
    }
    return;
  }
  if (held_.size() == 1) {
    if (byte == '[' || byte == 'O') {
      held_ += static_cast<char>(byte);
      return;
    }
    // ESC and then anything else: the Escape key, then that byte on its own.
    held_.clear();
    out.push_back(Key(kEscapeKey));
    DecodeByte(byte, out);
    return;
  }
  if (held_.starts_with(kX10MouseReport)) {
    // Its three bytes are taken as they come, whatever they look like, and dropped.
    held_ += static_cast<char>(byte);
    if (held_.size() == kX10MouseReportLength) held_.clear();
    return;
  }
  if (held_ == "\x1b[" && byte == 'M') {
    held_ += 'M';
    return;
  }
  const bool linux_f_key = held_.size() == 3 && held_[2] == '[';
  if (held_.size() == 2 && held_[1] == '[' && byte == '[') {
    held_ += '[';  // the Linux console's ESC [ [ A-E for F1-F5
  } else if (!linux_f_key && byte >= 0x20 && byte <= 0x3F) {
    held_ += static_cast<char>(byte);  // parameters and intermediates
    if (held_.size() > kLongestSequence) held_.clear();
  } else if (byte >= 0x40 && byte <= 0x7E) {
    held_ += static_cast<char>(byte);
    FinishSequence(out);
  } else {
    // A control byte breaks the sequence off; what was held is dropped.
    held_.clear();
    DecodeByte(byte, out);
  }
}

bool KeyDecoder::IsReport(const std::string& seq) const {
  if (!keep_reports_ || seq.size() < 4 || seq[1] != '[') return false;
  if (seq.back() == 'R') return seq.find(';') != std::string::npos;
  return seq.back() == 'y' && seq[seq.size() - 2] == '$';
}

void KeyDecoder::FinishSequence(std::vector<TerminalKey>& out) {
  std::string seq = std::move(held_);
  held_.clear();
  if (IsReport(seq)) {
    reports_.push_back(std::move(seq));
    return;
  }
  const char final_byte = seq.back();
  TerminalKey key;
  if (seq.size() == 4 && seq[2] == '[') {
    if (final_byte >= 'A' && final_byte <= 'E') {
      out.push_back(Extended(static_cast<uint8_t>(scan::kF1 + (final_byte - 'A'))));
    }
    return;
  }
  if (seq[1] == 'O' && final_byte == 'M') {
    out.push_back(Key(kEnterKey));  // the keypad's Enter in application mode
    return;
  }
  if (FinalLetterKey(final_byte, key)) {
    out.push_back(key);
    return;
  }
  if (seq[1] != '[') return;
  if (final_byte == 'Z') {
    out.push_back(Extended(scan::kTab));  // Shift-Tab
    return;
  }
  if (final_byte == '~') {
    int n = 0;
    const char* first = seq.data() + 2;
    const char* last = seq.data() + seq.size() - 1;
    const auto [end, ec] = std::from_chars(first, last, n);
    if (ec == std::errc() && end != first && TildeKey(n, key)) out.push_back(key);
  }
  // Anything else (a report, a key we do not know) is dropped.
}

void KeyDecoder::DecodePlain(uint8_t byte, std::vector<TerminalKey>& out) {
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
  if (byte < 0x80) out.push_back(Key(CharKey(byte)));
}

}  // namespace vz
