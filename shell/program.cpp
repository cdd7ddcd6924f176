/*
 * Builds the magazine's units and takes it from start-up to the main menu. Run checks for the
 * music file, sets up the player, plays the silent intro, shows the backdrop and enters the menu
 * loop, which does not return. A close request during the intro or the menus leaves through the
 * exit page instead.
 */
#include "shell/program.h"

#include "display/screen_images.h"
#include "host/files/dos_files.h"
#include "machine/program_end.h"

namespace vz {

Program::Program(Machine& pc, AudioSink& sink, RemoteLineDriver* line)
    : Program(pc, sink, BuiltInIssue(), line) {}

// Members are initialised in declaration order, and later units take references to earlier ones,
// so reordering the declarations can hand out a unit not yet constructed.
Program::Program(Machine& pc, AudioSink& sink, const Issue& issue, RemoteLineDriver* line)
    : pc_(pc),
      issue_(issue),
      player_(pc, sink, issue.files),
      slots_(pc),
      palette_(pc, player_),
      reader_(pc, player_, palette_, drive_, issue.Picture(PictureRole::kReader), issue.files),
      adapter_(pc),
      remote_(pc, line),
      ansi_(pc, remote_),
      writer_(pc, ansi_, remote_),
      effects_(pc, player_, palette_, writer_, issue.Picture(PictureRole::kIntro)) {}

void Program::CheckMusicFile() {
  music_file_ = MusicFileName("MAGMUSIC.0");
  if (CanOpenForReading(music_file_.c_str(), issue_.files)) return;
  pc_.ClearScreen();
  pc_.ConsoleWriteLine(
      "Cannot Find Music File! \"MAGMUSIC.0\" (MOD file) - Vortzine Will Not continue");
  EndProgram(0);
}

void Program::SetUpSound() {
  sound_device_ = 5;
  sound_port_ = 260;
  sound_irq_ = 0;
  sound_dma_ = 0;
  player_.PlayerDetect(sound_device_, sound_port_, sound_irq_, sound_dma_);
  player_.PlayerLoad(music_file_.c_str());
  player_.PlayerInit(kMusicRateHundredsHz, sound_device_, sound_port_, sound_irq_);
}

void Program::ShowBackdrop() {
  ShowImage(pc_, issue_.Picture(PictureRole::kBackdrop));
  pc_.SaveScreenSlot(kBackdropSlot);
}

void Program::Run() {
  CheckMusicFile();
  SetUpSound();
  // CloseEarly ramps down, stops and frees the player, so the try begins only after SetUpSound.
  try {
    pc_.HideCursor();
    pc_.ClearScreen();
    palette_.FadeOut(0);
    // The intro runs silently: the music starts once the backdrop is in.
    effects_.RasterBars();
    // Dark again, so the backdrop is drawn unseen and appears with the fade in.
    palette_.FadeOut(0);
    ShowBackdrop();
    palette_.FadeIn(0);
    player_.PlayerStart();
    player_.PlayerPoll();
    player_.PlayerSetVolume(kFullVolume);
    ShowMainMenu(1);
    MainMenuLoop();
  } catch (const CloseRequested&) {
    CloseEarly();
  }
}

}  // namespace vz
