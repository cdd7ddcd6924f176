// The pictures' editable sources: a text file a person changes cell by cell, and the .BIN
// (raw cells with a SAUCE record) that the build makes of it.
//
// A source is UTF-8 text: a header (title, author, group, date, rows), then the layers glyphs,
// foreground and background, one line a row. docs/picture-sources.md, installed with the other
// docs, describes the format for the people who draw: a change here is a change there too.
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
