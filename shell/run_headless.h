// The magazine headless: on emulated time, without output but the files asked for.
#pragma once

#include "host/headless/key_script.h"
#include "shell/command_line.h"
#include "shell/viewer.h"

namespace vz {

class RemoteLineDriver;
struct Issue;

// Runs the magazine on the headless front end, fed by `script`, until it ends or a limit stops
// it; writes the screen, report, WAV file and recording the command line asks for. Returns the
// exit code: the program's, or kExitBadInput when an output cannot be written. `line`: the door
// build's line, or null.
int RunHeadless(const CommandLine& cl, const Show& show, const KeyScript& script,
                const Issue& issue, RemoteLineDriver* line);

}  // namespace vz
