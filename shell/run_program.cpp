#include "shell/run_program.h"

#include "machine/machine.h"
#include "machine/program_end.h"
#include "shell/program.h"

namespace vz {

ProgramOutcome RunProgram(Machine& pc, AudioSink& sink, const Issue& issue, const Show& show,
                          RemoteLineDriver* line) {
  ProgramOutcome outcome;
  try {
    Program program(pc, sink, issue, line);  // going out of scope stops the music
    RunShow(pc, program, show);
  } catch (const ProgramEnd& end) {
    outcome.ended = true;
    outcome.exit_code = end.exit_code;
  } catch (const RunStopped&) {
  }
  return outcome;
}

}  // namespace vz
