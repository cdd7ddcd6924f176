// The shimmer writes through the pipe writer, so it lives apart from the other effects: a
// program that shimmers nothing need not carry the writer.
#include <array>

#include "display/effects.h"
#include "output/pipe_writer.h"
#include "platform/machine.h"
#include "platform/text.h"

namespace vz {

namespace {
// Bright white, bright cyan, cyan, blue and black, all on light grey.
constexpr std::array<std::string_view, 5> kShimmerColours = {
    "\x1b[0;1;47m", "\x1b[36;47m", "\x1b[0;36;47m", "\x1b[34;47m", "\x1b[30;47m",
};
}  // namespace

void Effects::Shimmer(PipeWriter& writer, uint8_t column, uint8_t row, std::string_view text,
                      int16_t pause) {
  for (std::string_view colour : kShimmerColours) {
    pc_.MoveCursor(column, row);
    writer.WritePipe(CutText(Text(colour) + Text(text)));
    Pause(pause);
  }
}

}  // namespace vz
