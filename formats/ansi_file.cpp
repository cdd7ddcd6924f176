#include "formats/ansi_file.h"

#include <ctime>

#include "formats/ansi_bbs.h"
#include "formats/sauce.h"

namespace vz {

namespace {
constexpr uint8_t kBlank = ' ';
constexpr uint8_t kCleared = 0x07;  // what ESC[0m ESC[2J leaves in every cell

std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  char date[16];
  std::strftime(date, sizeof date, "%Y%m%d", &parts);
  return date;
}
}  // namespace

std::string FrameAsAnsi(const Frame& frame) {
  std::string art = "\x1b[0m\x1b[2J";
  int attr = kCleared;
  auto set_attr = [&](uint8_t wanted) {
    if (wanted == attr) return;
    art += Rendition(wanted);
    attr = wanted;
  };
  for (int row = 1; row <= frame.rows; ++row) {
    const bool bottom = row == frame.rows;
    // Cells the clear left as they should be need not be written at the end of a row.
    int end = kColumns;
    while (end > 0 && frame.Char(end, row) == kBlank && frame.Attr(end, row) == kCleared) --end;
    const int written = bottom ? std::min(end, kColumns - 1) : end;
    for (int column = 1; column <= written; ++column) {
      const uint8_t ch = frame.Char(column, row);
      set_attr(frame.Attr(column, row));
      art += static_cast<char>(DriverActsOn(ch) ? kBlank : ch);
    }
    if (bottom) {
      // The last cell of the screen: erasing to the end of the row fills it without scrolling.
      if (end == kColumns) {
        set_attr(frame.Attr(kColumns, row));
        art += "\x1b[K";
      }
    } else if (end < kColumns) {
      art += "\r\n";  // a full row has already wrapped to the next
    }
  }
  set_attr(kCleared);
  SauceRecord sauce;
  sauce.title = "Vortzine #1 screen";
  sauce.group = "Velvet Static";
  sauce.date = Today();
  sauce.file_size = static_cast<uint32_t>(art.size());
  sauce.data_type = kSauceDataTypeCharacter;
  sauce.file_type = kSauceFileTypeAnsi;
  sauce.tinfo1 = kColumns;
  sauce.tinfo2 = static_cast<uint16_t>(frame.rows);
  sauce.flags = kSauceFlagsNineDotFont;
  sauce.font = SauceVgaFont(frame.rows);
  return art + SauceTrailer(sauce);
}

}  // namespace vz
