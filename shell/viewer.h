// The ANSI viewer: `vortzine --type FILE` draws a file through the ANSI driver, `--pipe FILE`
// through the pipe-code writer, on a cleared 80x25 screen, then waits for a key.
#pragma once

#include <string_view>

namespace vz {

class Program;
class Machine;

enum class ViewerPath { kAnsi, kPipe };

// Draws `bytes` up to the first end-of-file mark (26), waits for a key and ends with code 0.
[[noreturn]] void RunViewer(Machine& pc, Program& program, ViewerPath path, std::string_view bytes);

}  // namespace vz
