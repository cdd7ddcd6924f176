// The pictures' editable sources: a text file a person changes cell by cell, and the .BIN
// (raw cells with a SAUCE record) that the build makes of it.
//
// A source is UTF-8 text in four parts:
//
//   title Vortzine #1 intro      the SAUCE fields: title (35 characters at most),
//   author IronWaltz             author and group (20 each), date (CCYYMMDD)
//   group Velvet Static
//   date 19950701
//   rows 25                      25 or 50
//   glyphs                       then one line per row: the characters as code page 437
//   ...                            glyphs, at most 80; a shorter line ends in spaces
//   foreground                   then one line per row: 80 hex digits 0-f, the text colours
//   ...
//   background                   then one line per row: 80 digits 0-7, the background colours
//   ...
//
// Blank lines and lines starting with '#' are allowed in the header, before "glyphs", and
// after the last layer; inside a layer every line is a row.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vz {

inline constexpr int kPictureColumns = 80;

struct PictureSource {
  std::string title;
  std::string author;
  std::string group;
  std::string date;            // CCYYMMDD
  int rows = 25;               // 25 or 50
  std::vector<uint8_t> cells;  // character, attribute; 160 bytes a row

  uint8_t& Char(int column, int row) { return cells[Offset(column, row)]; }
  uint8_t& Attr(int column, int row) { return cells[Offset(column, row) + 1]; }

 private:
  static std::size_t Offset(int column, int row) {
    return static_cast<std::size_t>(((row - 1) * kPictureColumns + column - 1) * 2);
  }
};

// Reads a source. Every fault is appended to errors as "name:line: message"; the result is
// there only when none was added.
std::optional<PictureSource> ParsePictureSource(std::string_view name, std::string_view text,
                                                std::vector<std::string>& errors);

// The source's text, as ParsePictureSource reads it back.
std::string PictureSourceText(const PictureSource& source);
// Its three layers alone, from the line "glyphs" on, to go under a header kept as it was.
std::string PictureLayersText(const PictureSource& source);

// The .BIN: the cells, the end-of-file mark and a SAUCE record saying BinaryText, 80 columns,
// the 9-pixel VGA font of the picture's height.
std::string PictureBin(const PictureSource& source);

// A source from a .BIN as an ANSI editor saves it (the SAUCE record gives the fields). Faults
// go to errors as "name: message".
std::optional<PictureSource> PictureSourceFromBin(std::string_view name, std::string_view bin,
                                                  std::vector<std::string>& errors);

}  // namespace vz
