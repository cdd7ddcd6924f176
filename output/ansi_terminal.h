// The ANSI driver: draws a byte stream of text and ESC [ parameters final-byte sequences on the
// console, the parser handing its events to the executor.
#pragma once

#include <cstdint>
#include <utility>

#include "machine/machine.h"
#include "machine/work_cost.h"
#include "output/ansi_executor.h"
#include "output/ansi_parser.h"

namespace vz {

class AnsiTerminal {
 public:
  // Construction is the unit's start-up: the parser starts reset.
  AnsiTerminal(Machine& pc, RemoteLink& link) : pc_(pc), executor_(pc, link) {}
  AnsiTerminal(const AnsiTerminal&) = delete;
  AnsiTerminal& operator=(const AnsiTerminal&) = delete;

  // Forgets the sequence in progress. The attribute flags and the saved position stay.
  void AnsiReset() { parser_.Reset(); }
  // Feeds one byte; taking it in keeps the emulated CPU busy for its time.
  void AnsiPut(uint8_t b) {
    pc_.Busy(kAnsiByteNs);
    parser_.Put(b);
  }

  void InstallHooks(AnsiHooks hooks) { executor_.InstallHooks(std::move(hooks)); }

 private:
  Machine& pc_;
  AnsiExecutor executor_;
  AnsiParser parser_{executor_};
};

}  // namespace vz
