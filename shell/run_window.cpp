#include "shell/run_window.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <thread>

#include "host/audio/sdl_audio_sink.h"
#include "host/audio/wav_tee_sink.h"
#include "host/headless/key_feeder.h"
#include "host/window/window_front_end.h"
#include "machine/machine.h"
#include "machine/program_end.h"
#include "shell/program.h"

namespace vz {

int RunWindow(const CommandLine& cl, const Show& show, const KeyScript& script) {
  std::string error;
  // The window comes first: SDL then turns the session's quit signals into a closed window.
  const auto window = WindowFrontEnd::Open(&error);
  if (!window) {
    std::fprintf(stderr, "vortzine: %s\n", error.c_str());
    return 1;
  }
  std::unique_ptr<AudioSink> sink = MakeSdlAudioSink();
  int exit_code = 0;
  std::exception_ptr failure;
  std::string wav_error;
  // SDL wants its window handled on the thread that made it, so the program moves instead.
  std::thread machine_thread([&] {
    ScriptedFrontEnd scripted(*window, script);
    Machine pc(scripted, MachineOptions{ClockKind::kReal, window->CanShow50Lines()});
    // With --wav what is heard also goes to the file, as it plays.
    std::unique_ptr<WavTeeSink> tee;
    if (!cl.wav_path.empty()) tee = WavTeeSink::Make(*sink, pc, cl.wav_path, &wav_error);
    try {
      if (!cl.wav_path.empty() && !tee) throw RunStopped{};
      Program program(pc, tee ? *tee : *sink);  // going out of scope stops the music
      RunShow(pc, program, show);
    } catch (const ProgramEnd& end) {
      exit_code = end.exit_code;
    } catch (const RunStopped&) {
    } catch (...) {
      failure = std::current_exception();
    }
    tee.reset();  // finishes the WAV file
    window->MachineEnded(pc.SnapshotFrame());
  });
  window->RunEventLoop();
  machine_thread.join();
  sink.reset();  // closes the sound device before the window lets SDL go
  if (failure) std::rethrow_exception(failure);
  if (!wav_error.empty()) {
    std::fprintf(stderr, "vortzine: %s\n", wav_error.c_str());
    return 2;
  }
  return exit_code;
}

}  // namespace vz
