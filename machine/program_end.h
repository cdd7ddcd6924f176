// How the program ends: thrown from deep inside, caught by main, which cleans up and returns.
#pragma once

namespace vz {

// The process ends with this exit code (the DOS program's Halt).
struct ProgramEnd {
  int exit_code = 0;
};

// The run was stopped from outside the program (a headless time limit, a closed window handled
// by the front end), without the program choosing to end.
struct RunStopped {};

// A front end asked the magazine to close the way its reader would (a door caller's time ran
// out): thrown at the next look for a key, caught by the magazine, which leaves through its
// exit page.
struct CloseRequested {};

[[noreturn]] inline void EndProgram(int exit_code) {
  throw ProgramEnd{exit_code};
}

}  // namespace vz
