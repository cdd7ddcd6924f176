#include "shell/machine_thread.h"

#include <memory>
#include <optional>
#include <utility>

#include "host/audio/wav_tee_sink.h"
#include "host/headless/key_feeder.h"
#include "machine/exit_status.h"
#include "shell/menu_texts.h"
#include "shell/run_program.h"

namespace vz {

namespace {

// The program itself on `pc`, with --wav's file: its exit code, or kExitBadInput with `error`
// set when the WAV file cannot be made or written. A program that ran leaves its screen in
// `last_screen` (the one a person is left with: from before a ^C, lit after a fade).
int RunRecording(Machine& pc, AudioSink& device, const MachineRun& run, std::string* error,
                 std::optional<Frame>& last_screen) {
  std::unique_ptr<WavTeeSink> tee;
  if (!run.wav_path.empty()) {
    tee = WavTeeSink::Make(device, pc, run.wav_path, error);
    if (!tee) return kExitBadInput;
  }
  ProgramOutcome outcome = RunProgram(pc, tee ? *tee : device,
                                      run.issue ? *run.issue : BuiltInIssue(), *run.show, run.line);
  last_screen = std::move(outcome.last_screen.frame);
  if (tee && !tee->FinishRecording(error)) return kExitBadInput;
  return outcome.exit_code;
}

}  // namespace

MachineOutcome RunMachine(
    FrontEnd& front_end, AudioSink& device, const MachineRun& run,
    const std::function<void(const Frame* last_screen, bool ctrl_break)>& ended) {
  MachineOutcome outcome;
  std::optional<Frame> last_screen;
  bool ctrl_break = false;
  try {
    ScriptedFrontEnd scripted(front_end, *run.script);
    Machine pc(scripted, run.machine);
    outcome.exit_code = RunRecording(pc, device, run, &outcome.error, last_screen);
    ctrl_break = pc.EndedByCtrlBreak();
  } catch (...) {
    outcome.failure = std::current_exception();
  }
  ended(last_screen ? &*last_screen : nullptr, ctrl_break);
  return outcome;
}

}  // namespace vz
