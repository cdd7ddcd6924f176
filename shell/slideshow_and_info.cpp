// The two special pages of the crew's section: the slideshow and the information page.
#include "display/effects.h"
#include "display/line_modes.h"
#include "display/palette.h"
#include "display/screen_images.h"
#include "machine/place.h"
#include "shell/program.h"

namespace vz {

namespace {
// Back to the magazine's music after the slideshow: from 1 to full, a step each 5 ms.
constexpr int kRampUpDelayMs = 5;
}  // namespace

// Needs music that is already started. The player is polled at each step so that it is served
// during the ramp, and the last step sets kFullVolume itself.
void Program::RampVolumeUp() {
  for (int v = 1; v <= kFullVolume; ++v) {
    player_.PlayerPoll();
    player_.PlayerSetVolume(v);
    pc_.DelayMs(kRampUpDelayMs);
  }
}

// The old music is faded, stopped and freed before the new file is loaded. The new music is left
// loaded but silent: the caller has to call PlayerStart and see to the volume.
void Program::SwitchMusic(std::string_view file_name) {
  RampVolumeDown();
  player_.PlayerStop();
  player_.PlayerFree();
  music_file_ = MusicFileName(file_name);
  player_.PlayerLoad(music_file_.c_str());
  player_.PlayerInit(kMusicRateHundredsHz, sound_device_, sound_port_, sound_irq_);
}

// Returns with the screen faded out, so that the caller can change the line mode unseen.
void Program::ShowSlide(const ScreenImage& picture, int slide) {
  Place place = Place::Of(Place::Kind::kSlideshow, 0, 0);
  place.slide = slide;
  pc_.TellPlace(place);
  ShowImage(pc_, picture);
  palette_.FlashIn(kFlashGrey, 0);
  effects_.WaitKey();
  palette_.FadeOut(5);
}

// Slide 1 does not go through ShowSlide because its music starts between drawing and flashing in;
// SectionMenu has already told its place. Slides 1 and 3 are shown in 50 lines, slide 2 outside
// that mode.
void Program::Slideshow() {
  SwitchMusic("MAGMUSIC.1");
  palette_.FadeOut(5);
  Enter50Lines(pc_, adapter_);
  ShowImage(pc_, issue_.Picture(PictureRole::kSlide1));
  player_.PlayerSetVolume(kFullVolume);
  player_.PlayerStart();
  palette_.FlashIn(kFlashGrey, 0);
  effects_.WaitKey();
  palette_.FadeOut(5);
  Leave50Lines(pc_, adapter_);
  pc_.HideCursor();
  ShowSlide(issue_.Picture(PictureRole::kSlide2), 2);
  Enter50Lines(pc_, adapter_);
  pc_.HideCursor();
  ShowSlide(issue_.Picture(PictureRole::kSlide3), 3);
  Leave50Lines(pc_, adapter_);
  SwitchMusic("MAGMUSIC.0");
  pc_.ClearScreen();
  player_.PlayerStart();
  // The ramp comes after PlayerStart, undoing the fade-down in SwitchMusic.
  RampVolumeUp();
  palette_.FadeIn(0);
}

void Program::InfoPage(const SectionItem& item) {
  palette_.FadeOut(5);
  ShowImage(pc_, issue_.Picture(PictureRole::kInfo));
  palette_.FadeIn(5);
  effects_.WaitKey();
  // The page leads on to the item's article after a key, so the place told changes from the
  // information page to the article's lines.
  Place article = Place::Of(Place::Kind::kArticle, 0, 0, item.title);
  article.first_line = item.first_line;
  article.last_line = item.last_line;
  pc_.TellPlace(article);
  reader_.ReadArticle(item.first_line, item.last_line);
}

}  // namespace vz
