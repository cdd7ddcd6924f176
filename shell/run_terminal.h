// The magazine in the terminal it was started from.
#pragma once

#include "host/headless/key_script.h"
#include "shell/command_line.h"
#include "shell/viewer.h"

namespace vz {

class RemoteLineDriver;
struct Issue;

// Runs the magazine in the terminal on standard input and output and returns its exit code.
// A key script, when it has keys, plays the magazine hands-free; the reader's keys still work.
// `line`: remote mode's line, or null.
int RunTerminal(const CommandLine& cl, const Show& show, const KeyScript& script,
                const Issue& issue, RemoteLineDriver* line);

}  // namespace vz
