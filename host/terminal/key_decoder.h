// Terminal input bytes to PC keys: characters, Enter, a lone Escape after a short pause, and the
// CSI and SS3 forms of the arrows, the editing keys and F1-F10.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "machine/pc_key.h"

namespace vz {

struct TerminalKey {
  enum class Kind { kKey, kCtrlBreak, kSuspend };
  Kind kind = Kind::kKey;
  PcKey key;
  bool operator==(const TerminalKey&) const = default;
};

class KeyDecoder {
 public:
  // A lone ESC with no byte after it for this long is the Escape key.
  static constexpr int64_t kEscapeTimeoutNs = 50'000'000;

  // Decodes bytes that arrived at `now_ns` (a monotonic wall clock), appending finished keys.
  void Feed(std::string_view bytes, int64_t now_ns, std::vector<TerminalKey>& out);
  // Called when nothing arrived: an escape sequence left unfinished for the timeout ends here.
  void Poll(int64_t now_ns, std::vector<TerminalKey>& out);
  // Whether bytes of an unfinished sequence are held.
  bool Holding() const { return state_ != State::kGround; }
  // Keeps the terminal's answers (cursor position reports ESC[n;mR, mode reports ESC[?n;m$y)
  // for TakeReports instead of dropping them; a position report is then not Shift-F3.
  void KeepReports(bool keep) { keep_reports_ = keep; }
  // The answers kept since the last call, each the whole sequence, in arrival order.
  std::vector<std::string> TakeReports() { return std::exchange(reports_, {}); }

 private:
  // Where the decoder stands between two bytes; what it holds in each is in `held_`.
  enum class State {
    kGround,            // nothing held
    kEscape,            // ESC
    kCsiEntry,          // ESC [ and nothing after it yet
    kCsi,               // ESC [ and parameters (a terminal's answer is one of these too)
    kSs3,               // ESC O and parameters
    kLinuxFunctionKey,  // ESC [ [: the Linux console's F1-F5, its letter to come
    kX10Mouse,          // ESC [ M: the report's three raw bytes to come, `mouse_bytes_left_`
    kUtf8,              // the start of a typed UTF-8 character
  };

  void Take(uint8_t byte, std::vector<TerminalKey>& out);
  void InGround(uint8_t byte, std::vector<TerminalKey>& out);
  void AfterEscape(uint8_t byte, std::vector<TerminalKey>& out);
  void InControlSequence(uint8_t byte, std::vector<TerminalKey>& out);
  void InLinuxFunctionKey(uint8_t byte, std::vector<TerminalKey>& out);
  void InMouseReport();
  void InUtf8(uint8_t byte, std::vector<TerminalKey>& out);

  void Hold(State state, uint8_t byte);
  void Drop();
  void FinishControlSequence(std::vector<TerminalKey>& out);
  void GiveUp(std::vector<TerminalKey>& out);
  bool IsReport(std::string_view seq) const;

  State state_ = State::kGround;
  std::string held_;  // the bytes of the sequence or character so far
  int mouse_bytes_left_ = 0;
  int64_t held_since_ns_ = 0;
  bool keep_reports_ = false;
  std::vector<std::string> reports_;
};

}  // namespace vz
