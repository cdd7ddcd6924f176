/*
 * Chooses between the magazine and a one-shot file view that shares the program's own drivers and
 * leaves through EndProgram.
 */
#include "shell/viewer.h"

#include <algorithm>

#include "machine/program_end.h"
#include "machine/text.h"
#include "shell/program.h"

namespace vz {

namespace {
constexpr char kEndOfFile = 26;  // also where a SAUCE record starts
}  // namespace

void RunViewer(Machine& pc, Program& program, ViewerPath path, std::string_view bytes) {
  // With no mark, find gives npos and min keeps the full size; a mark at offset 5 keeps bytes 0 to
  // 4.
  bytes = bytes.substr(0, std::min(bytes.find(kEndOfFile), bytes.size()));
  pc.SetTextMode(3);
  pc.ClearScreen();
  if (path == ViewerPath::kAnsi) {
    for (char c : bytes) program.ansi().AnsiPut(static_cast<uint8_t>(c));
  } else {
    for (std::size_t at = 0; at < bytes.size(); at += kMaxTextLength) {
      program.writer().WritePipe(bytes.substr(at, kMaxTextLength));
    }
  }
  program.effects().WaitKey();
  EndProgram(0);
}

void RunShow(Machine& pc, Program& program, const Show& show) {
  // RunViewer never returns, so Run is reached only when no viewer is set.
  if (show.viewer) RunViewer(pc, program, *show.viewer, show.bytes);
  program.Run();
}

}  // namespace vz
