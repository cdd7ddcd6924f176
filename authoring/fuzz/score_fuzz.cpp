// Any bytes as a score: the tune writer refuses it with a line inside the score, or makes a MOD
// module no larger than kMaxScoreModuleBytes (the test's libFuzzer options bound each allocation
// and the memory in all, so a score that asks for more than its bounds say fails here).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "authoring/score.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  vz::ScoreFault fault;
  const std::optional<std::string> module = vz::ModuleFromScore(text, "", &fault);
  if (!module) {
    // One more line than the newlines, for a last line without its own.
    const auto lines = std::count(text.begin(), text.end(), '\n') + 1;
    Check(!fault.message.empty() && fault.line >= 0 && fault.line <= lines);
    return 0;
  }
  Check(module->size() <= vz::kMaxScoreModuleBytes);
  // The header of 15 or 31 samples, the order and the patterns the order names.
  Check(module->size() >= 600 + 1024);
  return 0;
}
