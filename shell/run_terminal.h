// The magazine in the terminal it was started from.
#pragma once

#include "shell/command_line.h"
#include "shell/viewer.h"

namespace vz {

// Runs the magazine in the terminal on standard input and output and returns its exit code.
int RunTerminal(const CommandLine& cl, const Show& show);

}  // namespace vz
