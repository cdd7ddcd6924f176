// The article reader: loads a range of lines of VORTZINE.DAT and scrolls them in the viewer.
#pragma once

#include <array>
#include <cstdint>

#include "display/screen_images.h"
#include "machine/text.h"

namespace vz {

class Machine;
class MusicKit;
class Palette;
class DataFiles;
class DosDrive;
class DosTextFile;

inline constexpr int kArticleCapacity = 200;  // lines one range can hold
inline constexpr int kArticleLineWidth = 79;  // the viewer keeps 79 columns of a line
inline constexpr int kViewerRows = 13;        // text rows 12-24

// The percentage of the article up to the last visible line, and the bar's length in cells.
// A 12-line article would come to 108% and overrun the 52-cell bar; it shows whole, so it
// reads 100%.
uint16_t ReaderPercent(uint16_t top_line, uint16_t line_count);
int16_t ReaderBarCells(uint16_t percent);

class ArticleReader {
 public:
  // Shows the articles in `frame`; VORTZINE.DAT is read from `files` when it holds it, else
  // the drive opens it (from the current directory).
  ArticleReader(Machine& pc, MusicKit& player, Palette& palette, DosDrive& drive,
                const ScreenImage& frame = ReaderFrame(), const DataFiles* files = nullptr);

  // Fades the current screen out, shows the viewer and returns after Escape, with the screen
  // cleared and the palette black.
  void ReadArticle(int16_t first, int16_t last);

  void ShowReaderFrame();
  // Reads lines first..last of the open file into ArticleLines and sets LineCount.
  void LoadArticleLines(DosTextFile& file, int16_t first, int16_t last);

  const std::array<Text, kArticleCapacity + 1>& ArticleLines() const { return article_lines_; }
  uint16_t LineCount() const { return line_count_; }
  uint16_t TopLine() const { return top_line_; }

 private:
  void DrawStatus();
  void DrawText();
  bool HandleKey();  // true when Escape ends the viewer
  [[noreturn]] void ReadFailed(int error);

  Machine& pc_;
  MusicKit& player_;
  Palette& palette_;
  DosDrive& drive_;
  const ScreenImage& frame_;
  const DataFiles* files_ = nullptr;
  std::array<Text, kArticleCapacity + 1> article_lines_{};  // entries 1-200
  uint16_t line_count_ = 0;
  uint16_t top_line_ = 1;
  bool redraw_ = true;
};

}  // namespace vz
