/*
 * Draws panels, graded frames and a flashing banner as pipe-code text. The box and frame functions
 * set the cursor for each row themselves, so the layout does not lean on the line ends the writer
 * adds. Graded edges and the shadow row share GradedLine, which starts in whatever colour its
 * caller left selected. The pipe writer carries the colour from one call to the next, so the order
 * of the writes matters.
 */
#include "output/boxes.h"

#include <string>

#include "machine/machine.h"
#include "machine/text.h"
#include "output/pipe_writer.h"
#include "services/music_kit.h"

namespace vz {

namespace {
constexpr char kLowerHalf = '\xDC';    // ▄
constexpr char kFullBlock = '\xDB';    // █
constexpr char kUpperHalf = '\xDF';    // ▀
constexpr char kVertical = '\xB3';     // │
constexpr char kHorizontal = '\xC4';   // ─
constexpr char kTopLeft = '\xDA';      // ┌
constexpr char kTopRight = '\xBF';     // ┐
constexpr char kBottomLeft = '\xC0';   // └
constexpr char kBottomRight = '\xD9';  // ┘

// The pipe code for the scheme's colour n (1 brightest, 4 darkest).
std::string Code(uint8_t scheme, int n) {
  // Both numbers index the table directly, so scheme must be 1-8 and n 1-4. Scheme 2 with n = 3
  // gives "|r".
  return {'|', kColourSchemes[scheme - 1][n - 1]};
}

// Each divisor d puts a mark at cell w * 100 / d: 400 is a quarter of the way along, 200 half, 120
// five sixths.
struct Divisors {
  int d1 = 0, d2 = 0, d3 = 0;
};
constexpr Divisors kEdgeDivisors = {400, 200, 120};
constexpr Divisors kShadowDivisors = {380, 180, 120};

// W cells of g; at each of up to three marks three more cells step the colour one shade darker.
void GradedLine(PipeWriter& writer, const BoxPlace& box, char g, Divisors d) {
  const int w = box.width;
  int j = 0;
  for (int k = 1; k <= w; ++k) {
    writer.WritePipe(std::string(1, g));
    // Integer division: with w = 40 the edge divisors mark cells 10, 20 and 33. A mark that comes
    // to 0 is never met, and marks that coincide count once, so narrow lines gain fewer than nine
    // cells.
    if (k == w * 100 / d.d1 || k == w * 100 / d.d2 || k == w * 100 / d.d3) {
      ++j;
      // The first mark writes shades 2, 1, 2 and leaves 2 selected for the plain cells that
      // follow. Three marks at most keep j + 1 within the four shades.
      writer.WritePipe(Code(box.scheme, j + 1) + g + Code(box.scheme, j) + g +
                       Code(box.scheme, j + 1) + g);
    }
  }
}

void ShadowRow(PipeWriter& writer, const BoxPlace& box) {
  // Shade 1 is selected here because GradedLine sets no colour before its first mark.
  writer.WritePipe(Code(box.scheme, 1) + "  ");
  GradedLine(writer, box, kUpperHalf, kShadowDivisors);
  writer.WritePipeLine(std::string(1, kUpperHalf));
}
}  // namespace

void DrawBox(Machine& pc, PipeWriter& writer, MusicKit& player, const BoxPlace& box) {
  const int x = box.x;
  const int y = box.y;
  pc.MoveCursor(x, y);
  writer.WritePipe(Code(box.scheme, 1) + " ");
  for (int i = 0; i < box.width; ++i) {
    writer.WritePipe(std::string("|W") + kLowerHalf);
    // Polled after each face cell, so that a wide panel does not hold up the music until its row
    // is done.
    player.PlayerPoll();
  }
  writer.WritePipeLine(" ");
  for (int r = 1; r <= box.height; ++r) {
    pc.MoveCursor(x, y + r);
    writer.WritePipe(std::string("|W") + kFullBlock);
    for (int i = 0; i < box.width; ++i) writer.WritePipe(std::string("|w") + kFullBlock);
    writer.WritePipe(box.shadow ? std::string("|D") + kVertical + kFullBlock
                                : std::string("|D") + kFullBlock);
    player.PlayerPoll();
  }
  pc.MoveCursor(x, y + box.height + 1);
  writer.WritePipe(Code(box.scheme, 1) + " ");
  for (int i = 0; i < box.width; ++i) writer.WritePipe(std::string("|D") + kUpperHalf);
  writer.WritePipeLine(box.shadow ? std::string("|D") + kBottomRight + kFullBlock : "|D ");
  // Without a shadow this is where the cursor is left, two rows below the last inner row.
  pc.MoveCursor(x, y + box.height + 2);
  if (box.shadow) ShadowRow(writer, box);
}

void DrawFrame(Machine& pc, PipeWriter& writer, const BoxPlace& box) {
  const int x = box.x;
  const int y = box.y;
  const std::string right_side = std::string("|D") + kVertical;
  pc.MoveCursor(x, y);
  writer.WritePipe(Code(box.scheme, 1) + kTopLeft);
  GradedLine(writer, box, kHorizontal, kEdgeDivisors);
  writer.WritePipeLine(std::string(1, kTopRight));
  for (int r = 1; r <= box.height; ++r) {
    pc.MoveCursor(x, y + r);
    // The inner rows are always W + 9 wide, as the edges are from W = 4 on.
    writer.WritePipe(Code(box.scheme, 1) + kVertical);
    for (int i = 0; i < box.width + 9; ++i) writer.WritePipe(" ");
    writer.WritePipe(box.shadow ? right_side + kFullBlock : right_side);
  }
  pc.MoveCursor(x, y + box.height + 1);
  writer.WritePipe(Code(box.scheme, 1) + kBottomLeft);
  GradedLine(writer, box, kHorizontal, kEdgeDivisors);
  const std::string corner = std::string("|D") + kBottomRight;
  writer.WritePipeLine(box.shadow ? corner + kFullBlock : corner);
  pc.MoveCursor(x, y + box.height + 2);
  if (box.shadow) ShadowRow(writer, box);
}

void FlashBanner(Machine& pc, PipeWriter& writer, uint8_t x, uint8_t y, std::string_view text,
                 uint16_t delay_ms, uint8_t scheme) {
  for (int n = 4; n >= 1; --n) {
    pc.MoveCursor(x, y);
    // The two characters of the colour code count towards the text's length limit, so a text of
    // full length loses its end.
    writer.WritePipe(CutText(Code(scheme, n) + std::string(text)));
    pc.DelayMs(delay_ms);
  }
}

}  // namespace vz
