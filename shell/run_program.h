// The program run to its end, the one way every front end runs it: its own end with an exit
// status, or a stop from outside (a headless limit) that leaves it where it was.
#pragma once

#include "display/palette.h"
#include "machine/exit_status.h"
#include "shell/viewer.h"

namespace vz {

class AudioSink;
class Machine;
class RemoteLineDriver;
struct Issue;

struct ProgramOutcome {
  bool ended = false;  // the program ended itself; false when it was stopped from outside
  int exit_code = kExitNormal;
  // The screen a person is left with: from before a ^C, lit if a fade had it dimmed
  // (Palette::LastScreenShown); the terminal prints it, the window keeps showing it.
  ShownScreen last_screen;
};

// Runs `show` (the magazine, or a file through a viewer) of `issue` on `pc`, its music into
// `sink`, until it ends or is stopped; the music is stopped on the way out. Anything else
// thrown goes on up. `line`: the door build's line, or null.
ProgramOutcome RunProgram(Machine& pc, AudioSink& sink, const Issue& issue, const Show& show,
                          RemoteLineDriver* line);

}  // namespace vz
