/*
 * Loads a range of lines from a text file into a fixed buffer and lets the user scroll it in a
 * 13-row window below a percentage and a bar. ReadArticle drives this: it shows the frame, loads
 * the lines, then loops, drawing, polling the music until a key waits and handing that key on. The
 * key handler moves the top line and sets a flag, which tells the loop to draw the text again. A
 * missing file or a failed read stops the music and ends the program.
 */
#include "reader/article_reader.h"

#include <algorithm>
#include <string>

#include "display/palette.h"
#include "display/screen_images.h"
#include "machine/machine.h"
#include "machine/program_end.h"
#include "reader/dos_text_file.h"
#include "services/music_kit.h"

namespace vz {

namespace {
constexpr const char* kArticleFile = "VORTZINE.DAT";
constexpr uint8_t kBarCell = 254;  // ■
constexpr int kBarColumn = 22;
constexpr int kBarWidth = 52;
constexpr int kPercentColumn = 15;
constexpr int kStatusRow = 10;
constexpr int kFirstTextRow = 12;
// Up and Down move a line; PgUp and PgDn a page of twelve lines, Home and End to either end.
constexpr uint8_t kUpScan = 72, kDownScan = 80, kPageUpScan = 73, kPageDownScan = 81,
                  kHomeScan = 71, kEndScan = 79;
constexpr uint16_t kPageLines = 12;
// Text rows fade from blue at the edges to white in the middle.
constexpr std::array<uint8_t, kViewerRows> kRowColours = {1,  9,  11, 15, 15, 15, 15,
                                                          15, 15, 15, 11, 9,  1};
}  // namespace

uint16_t ReaderPercent(uint16_t top_line, uint16_t line_count) {
  if (line_count < 12) return 0;
  const uint16_t p =
      static_cast<uint16_t>(static_cast<uint16_t>((top_line + 12) * 100) / line_count);
  return p > 100 ? 100 : p;
}

int16_t ReaderBarCells(uint16_t percent) {
  // 100 gives 2800 / 53 = 52, exactly kBarWidth, and 92 gives 2576 / 53 = 48. A percentage above
  // 100 would overrun the bar.
  return static_cast<int16_t>(static_cast<int16_t>(percent * 28) / 53);
}

ArticleReader::ArticleReader(Machine& pc, MusicKit& player, Palette& palette, DosDrive& drive,
                             const ScreenImage& frame, const DataFiles* files)
    : pc_(pc), player_(player), palette_(palette), drive_(drive), frame_(frame), files_(files) {}

void ArticleReader::ShowReaderFrame() {
  ShowImage(pc_, frame_);
  palette_.FlashIn(kFlashGrey, 0);
}

void ArticleReader::ReadFailed(int error) {
  // The run-time library's report for an I/O error after the file has opened.
  std::string report = "Runtime error ";
  report += std::to_string(error);
  report += " at 0001:02A7.";
  pc_.ConsoleWriteLine(report);
  player_.PlayerStop();
  player_.PlayerFree();
  EndProgram(error);
}

void ArticleReader::LoadArticleLines(DosTextFile& file, int16_t first, int16_t last) {
  line_count_ = 0;
  // Entries after the last loaded line stay a single space, so DrawText can fill its 13 rows for a
  // shorter article without showing lines of the one before.
  for (int i = 1; i <= kArticleCapacity; ++i) article_lines_[i].assign(1, ' ');
  for (int skip = 1; skip < first; ++skip) {
    player_.PlayerPoll();
    file.ReadLine(0);
    if (file.error()) ReadFailed(file.error());
  }
  for (;;) {
    player_.PlayerPoll();
    ++line_count_;
    article_lines_[line_count_] = file.ReadLine(kArticleLineWidth);
    if (file.error()) ReadFailed(file.error());
    // A range longer than the buffer keeps its first 200 lines.
    if (file.Eof() || static_cast<int32_t>(line_count_) > static_cast<int32_t>(last) - first ||
        line_count_ == kArticleCapacity) {
      break;
    }
  }
}

void ArticleReader::DrawStatus() {
  const uint16_t p = ReaderPercent(top_line_, line_count_);
  pc_.MoveCursor(kPercentColumn, kStatusRow);
  // Four blanks cover the widest value, "100%", so no stray character remains when "92%" follows
  // it.
  pc_.ConsoleWrite("    ");
  pc_.SetForeground(15);
  pc_.MoveCursor(kPercentColumn, kStatusRow);
  pc_.ConsoleWrite(std::to_string(p));
  pc_.SetForeground(7);
  pc_.ConsoleWrite("%");
  pc_.MoveCursor(kBarColumn, kStatusRow);
  pc_.ConsoleWrite(std::string(kBarWidth, ' '));
  pc_.MoveCursor(kBarColumn, kStatusRow);
  pc_.ConsoleWrite(
      std::string(static_cast<std::size_t>(ReaderBarCells(p)), static_cast<char>(kBarCell)));
}

void ArticleReader::DrawText() {
  pc_.MoveCursor(1, kFirstTextRow);
  for (int k = 0; k < kViewerRows; ++k) {
    // The index stays inside the buffer: the highest top line is 200 - 12 = 188, and 188 + 12 is
    // entry 200.
    const Text& line = article_lines_[top_line_ + k];
    pc_.SetForeground(kRowColours[k]);
    // Each entry fills its row exactly, so the output runs on at column 1 of the next row.
    std::string row = line;
    row.resize(80, ' ');
    pc_.ConsoleWrite(row);
  }
  redraw_ = false;
}

bool ArticleReader::HandleKey() {
  switch (pc_.GetKey()) {
    // An extended key arrives as a 0 followed by its scan code, which the second GetKey takes.
    case 0: {
      const uint16_t before = top_line_;
      // The last top line: twelve lines from the end, so the article's last line shows.
      const uint16_t bottom = line_count_ > 12 ? static_cast<uint16_t>(line_count_ - 12) : 1;
      switch (pc_.GetKey()) {
        case kUpScan:
          if (top_line_ > 1) --top_line_;
          break;
        case kDownScan:
          if (top_line_ < bottom) ++top_line_;
          break;
        case kPageUpScan:
          top_line_ = top_line_ > kPageLines ? static_cast<uint16_t>(top_line_ - kPageLines) : 1;
          break;
        case kPageDownScan:
          // With 40 lines the bottom is 28, so a page down from 25 stops there instead of at 37.
          top_line_ = static_cast<uint16_t>(std::min<int>(top_line_ + kPageLines, bottom));
          break;
        case kHomeScan:
          top_line_ = 1;
          break;
        case kEndScan:
          top_line_ = bottom;
          break;
        default:
          break;
      }
      if (top_line_ != before) redraw_ = true;
      return false;
    }
    case 27:
      palette_.FadeOut(2);
      pc_.ClearScreen();
      return true;
    default:
      return false;
  }
}

void ArticleReader::ReadArticle(int16_t first, int16_t last) {
  pc_.SetBackground(0);
  palette_.FadeOut(10);
  pc_.ClearScreen();
  ShowReaderFrame();
  DosTextFile file(drive_);
  if (!file.Open(kArticleFile, files_)) {
    pc_.ClearScreen();
    pc_.ConsoleWriteLine("Fatal Error: Vortzine.dat NOT FOUND! Cannot Continue");
    player_.PlayerStop();
    player_.PlayerFree();
    EndProgram(0);
  }
  line_count_ = 0;
  LoadArticleLines(file, first, last);
  file.Close();
  bool quit = false;
  // Both members keep their values from an earlier article, so they are set again before the first
  // pass.
  redraw_ = true;
  top_line_ = 1;
  while (!quit) {
    DrawStatus();
    if (redraw_) DrawText();
    while (!pc_.KeyWaiting()) player_.PlayerPoll();
    quit = HandleKey();
  }
}

}  // namespace vz
