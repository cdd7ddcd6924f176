// The program on a thread of its own, as the window runs it: the machine is made, run and
// ended on that thread, and nothing it throws escapes it.
#pragma once

#include <exception>
#include <functional>
#include <string>

#include "host/headless/key_script.h"
#include "machine/exit_status.h"
#include "machine/frame.h"
#include "machine/machine.h"
#include "shell/viewer.h"

namespace vz {

class AudioSink;
class FrontEnd;
class RemoteLineDriver;
struct Issue;

struct MachineRun {
  MachineOptions machine;
  const Show* show = nullptr;
  const KeyScript* script = nullptr;
  std::string wav_path;              // with --wav, what is heard also goes to this file
  RemoteLineDriver* line = nullptr;  // remote mode's line, taken at the start
  const Issue* issue = nullptr;      // null: issue 1 as built in
};

// How the program's thread ended.
struct MachineOutcome {
  int exit_code = kExitNormal;
  std::string error;           // a one-line failure to report (kExitBadInput): the WAV file
  std::exception_ptr failure;  // anything else thrown, for the main thread to rethrow
};

// Runs the program on `front_end` and `device` to its end. `ended` is called last, on every
// way out, with the screen the program left (from before a ^C, lit after a fade) and whether
// Ctrl-Break ended it, or with null when it never ran or failed.
MachineOutcome RunMachine(
    FrontEnd& front_end, AudioSink& device, const MachineRun& run,
    const std::function<void(const Frame* last_screen, bool ctrl_break)>& ended);

}  // namespace vz
