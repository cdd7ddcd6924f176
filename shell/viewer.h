// The ANSI viewer: `vortzine --type FILE` draws a file through the ANSI driver, `--pipe FILE`
// through the pipe-code writer, on a cleared 80x25 screen, then waits for a key.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vz {

class Program;
class Machine;

enum class ViewerPath { kAnsi, kPipe };

// Draws `bytes` up to the first end-of-file mark (26), waits for a key and ends with code 0.
[[noreturn]] void RunViewer(Machine& pc, Program& program, ViewerPath path, std::string_view bytes);

// What a run shows: the magazine, or a file through the viewer (--type, --pipe).
struct Show {
  std::optional<ViewerPath> viewer;
  std::string bytes;
};

// Every front end runs the program through here.
[[noreturn]] void RunShow(Machine& pc, Program& program, const Show& show);

}  // namespace vz
