// Any bytes from the terminal: the decoder gives the same keys whether they come in one read or
// one byte a read, holds nothing once the Escape pause has passed, and gives only keys a PC
// keyboard has.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "host/terminal/key_decoder.h"

namespace {

using vz::KeyDecoder;
using vz::TerminalKey;

// Keys without a character are the extended keys: Shift-Tab, F1-F10 and the editing keys.
bool IsPcKey(const TerminalKey& key) {
  if (key.kind != TerminalKey::Kind::kKey) return key.key == vz::PcKey{};
  if (key.key.character != 0) return true;
  const uint8_t s = key.key.scan;
  return s == vz::scan::kTab || (s >= vz::scan::kF1 && s <= vz::scan::kF10) ||
         (s >= vz::scan::kHome && s <= vz::scan::kDel);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  constexpr int64_t kStart = 1'000'000'000;
  constexpr int64_t kAfterPause = kStart + KeyDecoder::kEscapeTimeoutNs;

  KeyDecoder whole;
  std::vector<TerminalKey> at_once;
  whole.Feed(bytes, kStart, at_once);
  whole.Poll(kAfterPause, at_once);

  KeyDecoder split;
  std::vector<TerminalKey> one_by_one;
  for (std::size_t i = 0; i < size; ++i) split.Feed(bytes.substr(i, 1), kStart, one_by_one);
  split.Poll(kAfterPause, one_by_one);

  if (whole.Holding() || split.Holding() || at_once != one_by_one) std::abort();
  for (const TerminalKey& key : at_once) {
    if (!IsPcKey(key)) std::abort();
  }
  return 0;
}
