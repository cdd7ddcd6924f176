#include "shell/run_window.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <thread>

#include "host/audio/sdl_audio_sink.h"
#include "host/window/window_front_end.h"
#include "machine/exit_status.h"
#include "shell/error_line.h"
#include "shell/machine_thread.h"

namespace vz {

int RunWindow(const CommandLine& cl, const Show& show, const KeyScript& script, const Issue& issue,
              RemoteLineDriver* line) {
  std::string error;
  // The window comes first: it blocks the signals that end the program (read by its event loop)
  // before any thread exists.
  // F12 saves where the program was started, not in the issue directory.
  const auto window = WindowFrontEnd::Open(WindowOptions{cl.start_dir}, &error);
  if (!window) {
    PrintErrorLine(error);
    return kExitCannotRun;
  }
  // SDL's audio starts here, on the main thread, before the machine's thread exists.
  std::unique_ptr<AudioSink> sink = MakeSdlAudioSink();
  const MachineRun run{MachineOptions{ClockKind::kReal, window->CanShow50Lines()},
                       &show,
                       &script,
                       cl.wav_path,
                       line,
                       &issue};
  MachineOutcome outcome;
  // SDL wants its window handled on the thread that made it, so the program moves instead.
  std::thread machine_thread([&] {
    outcome = RunMachine(*window, *sink, run, [&](const Frame* last_screen, bool ctrl_break) {
      window->MachineEnded(last_screen, ctrl_break);
    });
  });
  window->RunEventLoop();
  machine_thread.join();
  sink.reset();  // closes the sound device before the window lets SDL go
  if (outcome.failure) std::rethrow_exception(outcome.failure);
  if (!outcome.error.empty()) {
    PrintErrorLine(outcome.error);
    return kExitBadInput;
  }
  return outcome.exit_code;
}

}  // namespace vz
