// Feeds arbitrary bytes to the ANSI driver, one at a time.
#include <cstddef>
#include <cstdint>

#include "output/fuzz/fuzz_check.h"
#include "output/remote_link.h"
#include "testing/test_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  vz::testing::TestPc t;
  vz::RemoteLink link(t.pc);
  vz::AnsiTerminal ansi(t.pc, link);
  for (std::size_t i = 0; i < size; ++i) {
    ansi.AnsiPut(data[i]);
    vz::fuzz::CheckCursor(t.pc);
  }
  vz::fuzz::CheckComesBack(t.pc, ansi);
  return 0;
}
