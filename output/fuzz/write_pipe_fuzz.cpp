// Feeds arbitrary texts to the pipe-code writer: each text's length comes from the byte before
// it, so that codes and sequences are split across texts too.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "output/fuzz/fuzz_check.h"
#include "output/pipe_writer.h"
#include "output/remote_link.h"
#include "testing/test_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  vz::testing::TestPc t;
  vz::RemoteLink link(t.pc);
  vz::AnsiTerminal ansi(t.pc, link);
  vz::PipeWriter writer(t.pc, ansi, link);
  std::size_t at = 0;
  while (at < size) {
    const bool line = (data[at] & 0x80) != 0;
    const std::size_t length = data[at] & 0x7F;
    ++at;
    const std::size_t n = length < size - at ? length : size - at;
    const std::string_view text(reinterpret_cast<const char*>(data + at), n);
    line ? writer.WritePipeLine(text) : writer.WritePipe(text);
    vz::fuzz::CheckCursor(t.pc);
    at += n;
  }
  vz::fuzz::CheckComesBack(t.pc, ansi);
  return 0;
}
