// The seven built-in pictures and the one operation that shows them.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace vz {

class Machine;

// A text-mode picture: a header of three 16-bit words and the cells, character then attribute.
struct ScreenImage {
  uint16_t columns = 80;
  uint16_t rows = 25;
  uint16_t length = 4000;          // always columns x rows x 2
  const uint8_t* cells = nullptr;  // `length` bytes, row by row from the top-left cell
};

// Issue 1's pictures, built in from its folder (issue/issue.toml names them) when the program is
// made.
const ScreenImage& IntroPicture();
const ScreenImage& MenuBackdrop();
const ScreenImage& InfoPicture();
const ScreenImage& SlidePicture1();  // 80x50
const ScreenImage& SlidePicture2();
const ScreenImage& SlidePicture3();  // 80x50
const ScreenImage& ReaderFrame();

// What a picture's source file said of it in its SAUCE record, built in with its cells.
struct PictureCredits {
  std::string_view file_name;  // the .BIN the build made, e.g. INTRO.BIN
  std::string_view title;
  std::string_view author;
  std::string_view group;
  std::string_view date;  // CCYYMMDD
};
const PictureCredits& CreditsOf(const ScreenImage& image);

// The seven pictures' short names, in the order of the list above (every issue has the same
// seven), and how many rows each has.
inline constexpr std::array<std::string_view, 7> kPictureNames = {
    "intro", "backdrop", "info", "slide1", "slide2", "slide3", "reader"};
inline constexpr std::array<uint16_t, 7> kPictureRows = {25, 25, 25, 50, 25, 50, 25};
// The .BIN name each goes by when it is shared.
inline constexpr std::array<std::string_view, 7> kPictureFiles = {
    "INTRO.BIN",  "BACKDROP.BIN", "INFO.BIN",  "SLIDE1.BIN",
    "SLIDE2.BIN", "SLIDE3.BIN",   "READER.BIN"};
std::span<const std::string_view> PictureNames();

// The built-in picture of that short name (intro, backdrop, info, slide1, slide2, slide3,
// reader), or nothing; for showing one picture on its own.
const ScreenImage* PictureByName(std::string_view name);

// Copies the picture's cells to the start of text memory; nothing else changes.
void ShowImage(Machine& pc, const ScreenImage& image);

}  // namespace vz
