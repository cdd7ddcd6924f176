// What the console's work costs in emulated time. The magazine ran on a mid-1990s 486 (a DX2
// at 66 MHz) and wrote every box cell by cell through its own ANSI driver; that drawing took
// time, which is why a growing box was seen opening out of the middle of the screen.
#pragma once

#include <cstdint>

namespace vz {

// One character the console puts on the screen, or one control byte it obeys (7, 8, 10, 13):
// the run-time library's write of a character (about a hundred instructions), a store into
// text memory across the ISA bus and the BIOS cursor update through the CRT controller's ports.
inline constexpr int64_t kConsoleCharNs = 4'000;
// One byte the ANSI driver takes in: a call, the pending buffer and a step of the parser's
// state table, some sixty instructions at about thirty a microsecond.
inline constexpr int64_t kAnsiByteNs = 2'000;

}  // namespace vz
