// The magazine itself: its units in start-up order, the start-up spine and the main loop.
#pragma once

#include <cstdint>

#include "display/effects.h"
#include "display/line_modes.h"
#include "display/palette.h"
#include "output/ansi_terminal.h"
#include "output/pipe_writer.h"
#include "output/remote_link.h"
#include "platform/machine.h"
#include "platform/music/player.h"
#include "platform/text.h"

namespace vz {

class AudioSink;

// The window kit's screen slots, made ready as one of the start-up units.
struct ScreenSlotKit {
  explicit ScreenSlotKit(Machine& pc) { pc.InitScreenSlots(); }
};

class Program {
 public:
  Program(Machine& pc, AudioSink& sink);

  // Start-up and the main menu; leaves only by ending the program (ProgramEnd).
  [[noreturn]] void Run();

  Player& player() { return player_; }
  Palette& palette() { return palette_; }
  DisplayAdapter& adapter() { return adapter_; }
  AnsiTerminal& ansi() { return ansi_; }
  PipeWriter& writer() { return writer_; }
  Effects& effects() { return effects_; }

 private:
  void CheckMusicFile();
  void SetUpSound();
  void ShowBackdrop();

  Machine& pc_;
  // The units, declared in the order the program initialises them.
  Player player_;
  ScreenSlotKit slots_;
  Palette palette_;         // saves the palette the fades return to
  DisplayAdapter adapter_;  // must exist before any line-mode switch
  RemoteLink remote_;       // the line the emulator and the writer mirror to (door build only)
  AnsiTerminal ansi_;       // its construction is the emulator's reset
  PipeWriter writer_;

  // The effects have no start-up step: the marquee's light phase starts at 0.
  Effects effects_;

  Text music_file_;
  uint8_t sound_device_ = 5;
  uint16_t sound_port_ = 260;
  uint8_t sound_irq_ = 0;
  uint8_t sound_dma_ = 0;
};

}  // namespace vz
