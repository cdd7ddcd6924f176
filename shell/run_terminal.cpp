#include "shell/run_terminal.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "formats/cast_recorder.h"
#include "host/audio/sdl_audio_sink.h"
#include "host/audio/wav_tee_sink.h"
#include "host/headless/key_feeder.h"
#include "host/terminal/terminal_front_end.h"
#include "machine/exit_status.h"
#include "machine/machine.h"
#include "shell/error_line.h"
#include "shell/run_program.h"

namespace vz {

int RunTerminal(const CommandLine& cl, const Show& show, const KeyScript& script,
                const Issue& issue, RemoteLineDriver* line) {
  if (!IsTerminal(0) || !IsTerminal(1)) {
    PrintErrorLine("standard input and output must be a terminal (or use --headless)");
    return kExitBadInput;
  }
  const char* term = std::getenv("TERM");
  const TerminalCaps caps = ReadTerminalCaps(term ? term : "");
  if (!caps.cursor_addressing) {
    return Failed(std::string("this terminal (TERM=") + (term ? term : "") +
                  ") cannot place the cursor; use a terminal such as xterm, or --window");
  }
  // The files are made before the terminal is taken over, so that a failure reads plainly.
  std::string error;
  CastRecorder cast;
  if (!cl.record_path.empty() && !cast.Create(cl.record_path, &error)) {
    PrintErrorLine(error);
    return kExitBadInput;
  }
  // The front end comes first: it blocks the signals it handles before any thread exists.
  TerminalOptions options{0, 1, cl.colours, cast.IsOpen() ? &cast : nullptr};
  options.caps = caps;
  TerminalFrontEnd front_end(options);
  ScriptedFrontEnd scripted(front_end, script);
  Machine pc(scripted, MachineOptions{ClockKind::kReal, front_end.CanShow50Lines()});
  // The sound, on the host's device. It is made after the front end, so that its thread starts
  // with the front end's signals blocked; it asks SDL for no signal handlers of its own.
  std::unique_ptr<AudioSink> device = MakeSdlAudioSink();
  // With --wav what is heard also goes to the file, as it plays.
  std::unique_ptr<WavTeeSink> tee;
  if (!cl.wav_path.empty()) {
    tee = WavTeeSink::Make(*device, pc, cl.wav_path, &error);
    if (!tee) {
      device.reset();
      front_end.Finish(pc.SnapshotFrame(), pc.dac());
      PrintErrorLine(error);
      return kExitBadInput;
    }
  }
  AudioSink& sink = tee ? *tee : *device;
  const ProgramOutcome outcome = RunProgram(pc, sink, issue, show, line);
  // Outputs that could not be written are told after the exit print, where they stay readable,
  // and make the exit code kExitBadInput.
  std::vector<std::string> failures;
  if (tee && !tee->FinishRecording(&error)) failures.push_back(error);
  tee.reset();
  device.reset();  // closes the sound device on every way out
  front_end.Finish(outcome.last_screen.frame, outcome.last_screen.palette, pc.EndedByCtrlBreak());
  if (cast.IsOpen() && !cast.Close(&error)) failures.push_back(error);
  for (const std::string& failure : failures) PrintErrorLine(failure);
  return failures.empty() ? outcome.exit_code : kExitBadInput;
}

}  // namespace vz
