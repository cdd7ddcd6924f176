// Running the magazine in a window: the program on its own thread, the window on this one.
#pragma once

#include "host/headless/key_script.h"
#include "shell/command_line.h"
#include "shell/viewer.h"

namespace vz {

class RemoteLineDriver;
struct Issue;

// Opens the window, runs the program on a real clock with the host's sound, and returns its
// exit code; says so in one line on stderr and returns 1 when there is no display. `line`: the
// remote mode's line, or null.
int RunWindow(const CommandLine& cl, const Show& show, const KeyScript& script, const Issue& issue,
              RemoteLineDriver* line);

}  // namespace vz
