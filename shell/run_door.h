// The magazine as a BBS door, for one caller: `--door` (the caller on standard input and
// output) or `--door32 PATH` (a DOOR32.SYS drop file names the caller's line).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "display/palette.h"
#include "host/door/door_front_end.h"
#include "machine/clock.h"
#include "shell/command_line.h"
#include "shell/shelf.h"

namespace vz {

class RemoteLineDriver;
struct Issue;

// The caller as the command line and the drop file give them, their line checked.
struct CallersLine {
  DoorOptions options;
  bool ansi = true;  // false for a caller whose terminal is ASCII only
  std::string who;   // the drop file's caller for the log ("Quill on node 4"); may be empty
};

// Reads the drop file (with --door32) and checks the caller's descriptors: open, and a socket,
// a terminal or a pipe as the drop file says. Nothing else is opened first. On failure returns
// nothing and sets `error` to one line.
std::optional<CallersLine> TakeCallersLine(const CommandLine& cl, std::string* error);

// Greets the caller (or turns an ASCII caller away) and runs the magazine of `issue` for them;
// returns the exit code. `line`: remote mode's line, or null.
int RunDoor(const CallersLine& caller, const Issue& issue, RemoteLineDriver* line);
// The same with a shelf of issues (`--shelf DIR`) to pick from.
int RunDoor(const CallersLine& caller, const std::vector<ShelfIssue>& shelf,
            RemoteLineDriver* line);

// The screen the caller is left with, in its palette: the one from before a Ctrl-C (not DOS's
// ^C and the scroll after it), lit if a fade had it dimmed.
Frame LastScreenForCaller(const ShownScreen& shown);

// The magazine of `issue` for the caller on `door`, already greeted, on `clock`: a caller's (the
// real one) or, for tests, emulated time alone. Returns the exit code; the door is finished.
int RunMagazineForCaller(DoorFrontEnd& door, const Issue& issue, ClockKind clock,
                         RemoteLineDriver* line = nullptr);

}  // namespace vz
