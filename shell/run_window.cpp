#include "shell/run_window.h"

#include <cstdio>
#include <exception>
#include <thread>

#include "platform/machine.h"
#include "platform/program_end.h"
#include "platform/window/window_front_end.h"
#include "shell/program.h"

namespace vz {

int RunWindow(const CommandLine&, AudioSink& sink) {
  std::string error;
  const auto window = WindowFrontEnd::Open(&error);
  if (!window) {
    std::fprintf(stderr, "vortzine: %s\n", error.c_str());
    return 1;
  }
  int exit_code = 0;
  std::exception_ptr failure;
  // SDL wants its window handled on the thread that made it, so the program moves instead.
  std::thread machine_thread([&] {
    Machine pc(*window, MachineOptions{ClockKind::kReal, true});
    try {
      Program program(pc, sink);
      program.Run();
    } catch (const ProgramEnd& end) {
      exit_code = end.exit_code;
    } catch (const RunStopped&) {
    } catch (...) {
      failure = std::current_exception();
    }
    window->MachineEnded(pc.SnapshotFrame());
  });
  window->RunEventLoop();
  machine_thread.join();
  if (failure) std::rethrow_exception(failure);
  return exit_code;
}

}  // namespace vz
