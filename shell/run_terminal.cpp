#include "shell/run_terminal.h"

#include <cstdio>

#include "platform/machine.h"
#include "platform/music/audio_sink.h"
#include "platform/program_end.h"
#include "platform/terminal/terminal_front_end.h"
#include "shell/program.h"

namespace vz {

int RunTerminal(const CommandLine& cl) {
  if (!IsTerminal(0) || !IsTerminal(1)) {
    std::fprintf(stderr,
                 "vortzine: standard input and output must be a terminal (or use --headless)\n");
    return 2;
  }
  // The front end comes first: it blocks the signals it handles before any thread exists.
  TerminalFrontEnd front_end(TerminalOptions{0, 1, cl.colours});
  Machine pc(front_end, MachineOptions{ClockKind::kReal, front_end.CanShow50Lines()});
  // The sound: the SDL audio sink takes this place. It is made after the front end, so that its
  // thread starts with the front end's signals blocked; SDL's own signal handlers are not
  // wanted (SDL_HINT_NO_SIGNAL_HANDLERS). Until then the music plays to nobody.
  AudioSink sink;
  int exit_code = 0;
  try {
    Program program(pc, sink);
    program.Run();
  } catch (const ProgramEnd& end) {
    exit_code = end.exit_code;
  }
  front_end.Finish(pc.SnapshotFrame(), pc.dac());
  return exit_code;
}

}  // namespace vz
