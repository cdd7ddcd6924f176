// The main menu bar: an item for each section and Exit, the marquee, opening a section and the
// exit page.
#include "display/effects.h"
#include "display/palette.h"
#include "machine/place.h"
#include "machine/program_end.h"
#include "output/boxes.h"
#include "output/pipe_writer.h"
#include "shell/program.h"

namespace vz {

namespace {
constexpr int kMarqueeRow = 25;
constexpr int kMarqueeLastColumn = 79;  // column 80 of row 25 is never written: no scroll
constexpr uint8_t kMarqueeAttr = 14;    // yellow on black
constexpr int kMarqueeDelayMs = 30;
// A section's box grows sideways out of the middle of the screen, one or two cells a step.
constexpr int kBoxGrowthSteps = 66;  // the last step draws it 67 cells wide
constexpr int kBoxCentreColumn = 40;
constexpr uint8_t kBoxTopRow = 8;
constexpr uint8_t kSectionBoxScheme = 1;
// A box's height: its section's item count plus a row above and below them.
constexpr int kBoxSpareRows = 2;
// Going out (the exit page, a change of music): 25 steps of 10 down to 5, never to 0.
constexpr int kRampDownSteps = 25;
constexpr int kRampDownStep = 10;
constexpr int kRampDownDelayMs = 35;
}  // namespace

void Program::WipeMarqueeLine() {
  // Columns 1-79 only: writing column 80 of the last row would scroll the screen.
  pc_.MoveCursor(1, kMarqueeRow);
  pc_.ConsoleWrite(std::string(kMarqueeLastColumn, ' '));
}

void Program::ShowMainMenu(int item) {
  pc_.MoveCursor(1, 1);
  writer_.WritePipeLine(issue_.bars[static_cast<std::size_t>(item)]);
  // The bar's closing reset leaves light grey on black, so this blanks the marquee line.
  WipeMarqueeLine();
  pc_.TellPlace(
      Place::Of(Place::Kind::kMainMenu, item, 0, issue_.marquees[static_cast<std::size_t>(item)]));
  effects_.Marquee(kMarqueeRow, 1, kMarqueeLastColumn, kMarqueeAttr, kMarqueeDelayMs,
                   issue_.marquees[static_cast<std::size_t>(item)]);
}

void Program::MainMenuLoop() {
  main_menu_item_ = 1;
  const int last = issue_.exit_item();
  for (;;) {
    // ShowMainMenu returns only with a key waiting, so this never blocks.
    const uint8_t key = pc_.GetKey();
    if (key == 0) continue;  // the scan code follows and is handled on its own
    if (key == scan::kRight) {
      main_menu_item_ = main_menu_item_ == last ? 1 : main_menu_item_ + 1;
    } else if (key == scan::kLeft) {
      main_menu_item_ = main_menu_item_ == 1 ? last : main_menu_item_ - 1;
    } else if (key == ascii::kEnter) {
      OpenSection(main_menu_item_);
    }
    ShowMainMenu(main_menu_item_);
  }
}

void Program::OpenSection(int item) {
  if (item == issue_.exit_item()) ExitPage();
  WipeMarqueeLine();
  const auto height =
      static_cast<uint8_t>(issue_.sections[static_cast<std::size_t>(item)].size() + kBoxSpareRows);
  for (int i = 1; i <= kBoxGrowthSteps; ++i) {
    player_.PlayerPoll();
    const BoxPlace box{.x = static_cast<uint8_t>(kBoxCentreColumn - i / 2),
                       .y = kBoxTopRow,
                       .width = static_cast<uint8_t>(i + 1),
                       .height = height,
                       .scheme = kSectionBoxScheme,
                       .shadow = false};
    DrawBox(pc_, writer_, player_, box);
    if (item >= 2) player_.PlayerPoll();
  }
  SectionMenu(item);
}

void Program::RampVolumeDown() {
  for (int j = 1; j <= kRampDownSteps; ++j) {
    player_.PlayerPoll();
    player_.PlayerSetVolume(kFullVolume - kRampDownStep * j);
    pc_.DelayMs(kRampDownDelayMs);
  }
}

void Program::ExitPage() {
  FadeToExit();
  ShowCredits();
}

void Program::FadeToExit() {
  RampVolumeDown();
  palette_.FadeOut(5);
}

void Program::CloseEarly() {
  FadeToExit();
  // From the slideshow's tall pages back to 25 rows while the screen is dark, as it goes itself.
  if (adapter_.rows != kBaseRows) {
    Leave50Lines(pc_, adapter_);
    pc_.HideCursor();
  }
  ShowCredits();
}

void Program::ShowCredits() {
  player_.PlayerStop();
  player_.PlayerFree();
  pc_.ClearScreen();
  for (std::string_view line : issue_.credit_lines) writer_.WritePipeLine(line);
  palette_.FadeIn(5);
  EndProgram(0);
}

}  // namespace vz
