#include "shell/machine_thread.h"

#include <memory>
#include <optional>

#include "host/audio/wav_tee_sink.h"
#include "host/headless/key_feeder.h"
#include "machine/program_end.h"
#include "shell/program.h"

namespace vz {

namespace {

// The program itself on `pc`: its exit code, or 2 with `error` set when the WAV file cannot
// be made.
int RunProgram(Machine& pc, AudioSink& device, const MachineRun& run, std::string* error) {
  std::unique_ptr<WavTeeSink> tee;
  if (!run.wav_path.empty()) {
    tee = WavTeeSink::Make(device, pc, run.wav_path, error);
    if (!tee) return 2;
  }
  try {
    Program program(pc, tee ? *tee : device);  // going out of scope stops the music
    RunShow(pc, program, *run.show);
  } catch (const ProgramEnd& end) {
    return end.exit_code;
  } catch (const RunStopped&) {
  }
  return 0;  // the tee goes now, which finishes the WAV file
}

}  // namespace

MachineOutcome RunMachine(FrontEnd& front_end, AudioSink& device, const MachineRun& run,
                          const std::function<void(const Frame* last_screen)>& ended) {
  MachineOutcome outcome;
  std::optional<Frame> last_screen;
  try {
    ScriptedFrontEnd scripted(front_end, *run.script);
    Machine pc(scripted, run.machine);
    outcome.exit_code = RunProgram(pc, device, run, &outcome.error);
    if (outcome.error.empty()) last_screen = pc.SnapshotFrame();
  } catch (...) {
    outcome.failure = std::current_exception();
  }
  ended(last_screen ? &*last_screen : nullptr);
  return outcome;
}

}  // namespace vz
