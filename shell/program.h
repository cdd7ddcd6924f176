// The magazine itself: its units in start-up order, the start-up spine and the main loop.
#pragma once

#include <cstdint>

#include "display/effects.h"
#include "display/line_modes.h"
#include "display/palette.h"
#include "host/audio/player.h"
#include "host/files/dos_files.h"
#include "machine/machine.h"
#include "machine/pc_key.h"
#include "machine/text.h"
#include "output/ansi_terminal.h"
#include "output/pipe_writer.h"
#include "output/remote_link.h"
#include "reader/article_reader.h"
#include "shell/menu_texts.h"

namespace vz {

class AudioSink;
struct ScreenImage;

// The menus compare single key bytes, and GetKey gives an extended key as 0 and then its scan
// code: so a capital letter whose code is an arrow's scan code acts as that arrow there.
static_assert(scan::kRight == 'M' && scan::kLeft == 'K' && scan::kUp == 'H' && scan::kDown == 'P',
              "M, K, H and P act as Right, Left, Up and Down in the menus");

// Screen slots: the main-menu backdrop, saved once at start; a section's screen while one of
// its items is shown.
inline constexpr int kBackdropSlot = 5;
inline constexpr int kSectionSlot = 10;

// The music's output rate, in hundreds of hertz (22 kHz).
inline constexpr int kMusicRateHundredsHz = 220;
inline constexpr int kFullVolume = 255;

// The window kit's screen slots, made ready as one of the start-up units.
struct ScreenSlotKit {
  explicit ScreenSlotKit(Machine& pc) { pc.InitScreenSlots(); }
};

class Program {
 public:
  // Issue 1 as built in, its files in the current directory. `line`: remote mode's line, the
  // line the program took at its start (it outlives the program); without one remote mode is
  // off.
  Program(Machine& pc, AudioSink& sink, RemoteLineDriver* line = nullptr);
  // Any issue; it outlives the program.
  Program(Machine& pc, AudioSink& sink, const Issue& issue, RemoteLineDriver* line = nullptr);

  // Start-up and the main menu; leaves only by ending the program (ProgramEnd).
  [[noreturn]] void Run();

  Player& player() { return player_; }
  Palette& palette() { return palette_; }
  DisplayAdapter& adapter() { return adapter_; }
  AnsiTerminal& ansi() { return ansi_; }
  PipeWriter& writer() { return writer_; }
  Effects& effects() { return effects_; }

 private:
  // Start-up.
  void CheckMusicFile();
  void SetUpSound();
  void ShowBackdrop();

  // The main menu bar.
  void ShowMainMenu(int item);
  [[noreturn]] void MainMenuLoop();
  void OpenSection(int item);
  [[noreturn]] void ExitPage();
  void FadeToExit();
  [[noreturn]] void ShowCredits();
  // Out through the exit page from whichever page waits for its reader.
  [[noreturn]] void CloseEarly();
  void RampVolumeDown();
  void RampVolumeUp();
  void WipeMarqueeLine();

  // The section menus.
  void SectionMenu(int section);
  void MoveHighlight(std::span<const SectionItem> items, int new_item, int old_item);
  void LeaveSection();
  void RunItem(const SectionItem& item);

  // The special pages.
  void Slideshow();
  void InfoPage(const SectionItem& item);
  void SwitchMusic(std::string_view file_name);
  // `slide`: the slideshow's second or third picture (the front end hears which).
  void ShowSlide(const ScreenImage& picture, int slide);

  Machine& pc_;
  const Issue& issue_;
  // The units, declared in the order the program initialises them.
  Player player_;
  HostDosDrive drive_;  // where the reader opens VORTZINE.DAT
  ScreenSlotKit slots_;
  Palette palette_;         // saves the palette the fades return to
  ArticleReader reader_;    // nothing to do at start
  DisplayAdapter adapter_;  // must exist before any line-mode switch
  RemoteLink remote_;       // the line the emulator and the writer mirror to (remote mode only)
  AnsiTerminal ansi_;       // its construction is the emulator's reset
  PipeWriter writer_;

  // The effects have no start-up step: the marquee's light phase starts at 0.
  Effects effects_;

  Text music_file_;
  uint8_t sound_device_ = 5;
  uint16_t sound_port_ = 260;
  uint8_t sound_irq_ = 0;
  uint8_t sound_dma_ = 0;

  int main_menu_item_ = 1;     // the highlighted main-menu item, kept while a section is open
  bool section_done_ = false;  // Escape ends the running section menu
};

// The module name as the player receives it: ten characters and a closing zero byte.
inline Text MusicFileName(std::string_view name) {
  return Text(name) + '\0';
}

}  // namespace vz
