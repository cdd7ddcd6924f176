// The two special pages of the crew's section: the slideshow and the information page.
#include "display/effects.h"
#include "display/line_modes.h"
#include "display/palette.h"
#include "display/screen_images.h"
#include "shell/program.h"

namespace vz {

void Program::SwitchMusic(std::string_view file_name) {
  RampVolumeDown();
  player_.PlayerStop();
  player_.PlayerFree();
  music_file_ = MusicFileName(file_name);
  player_.PlayerLoad(music_file_.c_str());
  player_.PlayerInit(220, sound_device_, sound_port_, sound_irq_);
}

void Program::ShowSlide(const ScreenImage& picture) {
  ShowImage(pc_, picture);
  palette_.FlashIn(50, 50, 50, 0);
  effects_.WaitKey();
  palette_.FadeOut(5);
}

void Program::Slideshow() {
  SwitchMusic("MAGMUSIC.1");
  palette_.FadeOut(5);
  Enter50Lines(pc_, adapter_);
  ShowImage(pc_, SlidePicture1());
  player_.PlayerSetVolume(255);
  player_.PlayerStart();
  palette_.FlashIn(50, 50, 50, 0);
  effects_.WaitKey();
  palette_.FadeOut(5);
  Leave50Lines(pc_, adapter_);
  pc_.HideCursor();
  ShowSlide(SlidePicture2());
  Enter50Lines(pc_, adapter_);
  pc_.HideCursor();
  ShowSlide(SlidePicture3());
  Leave50Lines(pc_, adapter_);
  SwitchMusic("MAGMUSIC.0");
  pc_.ClearScreen();
  player_.PlayerStart();
  for (int v = 1; v <= 255; ++v) {
    player_.PlayerPoll();
    player_.PlayerSetVolume(v);
    pc_.DelayMs(5);
  }
  palette_.FadeIn(0);
}

void Program::InfoPage() {
  palette_.FadeOut(5);
  ShowImage(pc_, InfoPicture());
  palette_.FadeIn(5);
  effects_.WaitKey();
  reader_.ReadArticle(96, 137);
}

}  // namespace vz
