#include "shell/run_program.h"

#include <optional>

#include "machine/machine.h"
#include "machine/program_end.h"
#include "shell/program.h"

namespace vz {

ProgramOutcome RunProgram(Machine& pc, AudioSink& sink, const Issue& issue, const Show& show,
                          RemoteLineDriver* line) {
  ProgramOutcome outcome;
  std::optional<Program> program;  // going out of scope stops the music
  try {
    program.emplace(pc, sink, issue, line);
    RunShow(pc, *program, show);
  } catch (const ProgramEnd& end) {
    outcome.ended = true;
    outcome.exit_code = end.exit_code;
  } catch (const RunStopped&) {
  }
  // The palette unit knows whether a fade had the screen dimmed; one never made knows nothing.
  outcome.last_screen =
      program ? program->palette().LastScreenShown() : ShownScreen{pc.LastScreen(), pc.dac()};
  return outcome;
}

}  // namespace vz
