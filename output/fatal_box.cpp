/*
 * Announces a fatal error, closes the remote link, and draws three growing frames with flashing
 * text before ending the program with the given exit code. The notice is written before the link
 * is closed and the screen cleared. The frames stand at rows 2, 6 and 12, each starting just below
 * the shadow of the one before.
 */
#include "output/fatal_box.h"

#include <array>
#include <string>

#include "machine/machine.h"
#include "machine/program_end.h"
#include "machine/text.h"
#include "output/boxes.h"
#include "output/pipe_writer.h"
#include "output/remote_link.h"

namespace vz {

namespace {
constexpr int kGrowSteps = 66;
constexpr int kGrowStepMs = 9;

// A frame that grows from width 2 to 67 out of column 35, alternately left and right.
void GrowFrame(Machine& pc, PipeWriter& writer, uint8_t y, uint8_t height, uint8_t scheme) {
  for (int i = 1; i <= kGrowSteps; ++i) {
    pc.DelayMs(kGrowStepMs);
    // The left edge moves on even steps and the right edge on odd ones. At step 66 the frame
    // starts in column 2 with width 67, and its shadow ends in column 80.
    DrawFrame(pc, writer,
              BoxPlace{static_cast<uint8_t>(35 - i / 2), y, static_cast<uint8_t>(i + 1), height,
                       scheme, true});
  }
}

// The column that centres a text on column 41.
uint8_t CentredOn41(std::string_view text) {
  // A text of 20 characters starts at column 31. Pipe codes inside it are counted as if they
  // showed.
  return static_cast<uint8_t>(41 - static_cast<int>(CutText(text).size()) / 2);
}
}  // namespace

void FatalBox(Machine& pc, PipeWriter& writer, RemoteLink& link, std::string_view line1,
              std::string_view line2, std::string_view line3, uint8_t exit_code,
              uint16_t delay_ms) {
  writer.WritePipeLine("|W");
  writer.WritePipeLine("Roundwell has had a Fatal Error, Exitiing..");
  pc.ClearScreen();
  if (link.LineCheck(writer)) link.RemoteClose();
  pc.HideCursor();

  GrowFrame(pc, writer, 2, 1, 2);
  FlashBanner(pc, writer, 11, 3,
              "\xFAVS\xFA Roundwell Fatal Error \xFE Exit Code and Information Given", delay_ms, 1);

  GrowFrame(pc, writer, 6, 3, 5);
  const std::array<std::string_view, 3> lines = {line1, line2, line3};
  for (int n = 1; n <= 3; ++n) {
    const std::string_view line = lines[n - 1];
    FlashBanner(pc, writer, CentredOn41(line), static_cast<uint8_t>(6 + n), line, delay_ms, 6);
  }

  GrowFrame(pc, writer, 12, 1, 2);
  const Text exit_line = CutText("Error/Exit Code \xFE " + std::to_string(exit_code));
  FlashBanner(pc, writer, CentredOn41(exit_line), 13, exit_line, delay_ms, 3);

  pc.MoveCursor(1, 15);
  EndProgram(exit_code);
}

}  // namespace vz
