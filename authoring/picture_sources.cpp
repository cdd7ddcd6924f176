#include "authoring/picture_sources.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "formats/byte_order_mark.h"
#include "formats/cp437.h"
#include "formats/sauce.h"

namespace vz {

namespace {

constexpr std::string_view kHexDigits = "0123456789abcdef";

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

bool IsFiller(std::string_view line) {
  return line.find_first_not_of(' ') == std::string_view::npos || line.starts_with('#');
}

// A header line "key value": the value, or nothing when the key differs.
std::optional<std::string_view> Field(std::string_view line, std::string_view key) {
  if (!line.starts_with(key) || line.size() <= key.size() || line[key.size()] != ' ')
    return std::nullopt;
  std::string_view value = line.substr(key.size() + 1);
  while (value.starts_with(' ')) value.remove_prefix(1);
  while (value.ends_with(' ')) value.remove_suffix(1);
  return value;
}

int DigitValue(char c) {
  const std::size_t at = kHexDigits.find(static_cast<char>(c | 0x20));
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// A source as it is read: its lines, the next one to read, and where its faults go.
struct SourceReader {
  std::string_view name;
  std::vector<std::string_view> lines;
  std::size_t at = 0;  // from 0; a fault names line at + 1
  std::vector<std::string>* errors = nullptr;

  bool AtEnd() const { return at >= lines.size(); }
  void Fail(std::size_t line, const std::string& message) const {
    errors->push_back(std::string(name) + ":" + std::to_string(line) + ": " + message);
  }
  void FailHere(const std::string& message) const { Fail(at + 1, message); }
};

// A SAUCE text field of the header, where it goes, and how many characters SAUCE keeps of it.
struct TextField {
  std::string_view key;
  std::string* value = nullptr;
  std::size_t most = 0;
};

std::array<TextField, 4> TextFields(PictureSource& source) {
  return {{{"title", &source.title, 35},
           {"author", &source.author, 20},
           {"group", &source.group, 20},
           {"date", &source.date, 8}}};
}

// One line of the header: a text field, or the rows (true in have_rows when they are 25 or
// 50). False when it is neither.
bool ReadHeaderLine(const SourceReader& reader, PictureSource& source, bool& have_rows) {
  const std::string_view line = reader.lines[reader.at];
  bool known = false;
  for (const TextField& field : TextFields(source)) {
    if (const auto value = Field(line, field.key)) {
      known = true;
      if (value->size() > field.most)
        reader.FailHere(std::string(field.key) + " has " + std::to_string(value->size()) +
                        " characters, at most " + std::to_string(field.most) + " fit SAUCE");
      *field.value = std::string(*value);
    }
  }
  if (const auto value = Field(line, "rows")) {
    known = true;
    const auto result = std::from_chars(value->data(), value->data() + value->size(), source.rows);
    have_rows =
        result.ptr == value->data() + value->size() && (source.rows == 25 || source.rows == 50);
    if (!have_rows) reader.FailHere("rows must be 25 or 50");
  }
  return known;
}

// The header, up to the line "glyphs": the SAUCE fields and the rows. True when the rows were
// given as 25 or 50 (the last "rows" line counts).
bool ReadHeader(SourceReader& reader, PictureSource& source) {
  bool have_rows = false;
  for (; !reader.AtEnd() && reader.lines[reader.at] != "glyphs"; ++reader.at) {
    if (IsFiller(reader.lines[reader.at])) continue;
    if (!ReadHeaderLine(reader, source, have_rows))
      reader.FailHere("expected title, author, group, date, rows or glyphs");
  }
  return have_rows;
}

// Every SAUCE field there and the date a date; false when the rows are not known, since the
// layers cannot be read without them.
bool CheckHeader(const SourceReader& reader, PictureSource& source, bool have_rows) {
  for (const TextField& field : TextFields(source))
    if (field.value->empty())
      reader.Fail(reader.AtEnd() ? reader.lines.size() : reader.at + 1,
                  "no " + std::string(field.key));
  if (!source.date.empty() &&
      (source.date.size() != 8 || source.date.find_first_not_of("0123456789") != std::string::npos))
    reader.Fail(1, "the date is CCYYMMDD");
  if (!have_rows) reader.Fail(1, "no rows 25 or rows 50");
  return have_rows;
}

// A layer: the line naming it, then one line a row, each given to read_row with its row. False
// when the naming line is not there or the text ends before the last row.
template <typename RowReader>
bool ReadLayer(SourceReader& reader, std::string_view layer, int rows, RowReader read_row) {
  if (reader.AtEnd() || reader.lines[reader.at] != layer) {
    reader.Fail(std::min(reader.at + 1, reader.lines.size()),
                "expected the line \"" + std::string(layer) + "\"");
    return false;
  }
  ++reader.at;
  for (int row = 1; row <= rows; ++row, ++reader.at) {
    if (reader.AtEnd()) {
      reader.Fail(reader.lines.size(), "the " + std::string(layer) + " end after " +
                                           std::to_string(row - 1) + " rows, not " +
                                           std::to_string(rows));
      return false;
    }
    read_row(reader.lines[reader.at], row);
  }
  return true;
}

// A row of glyphs: code page 437 characters as UTF-8, at most 80, the rest of the row spaces.
void ReadGlyphRow(const SourceReader& reader, PictureSource& source, std::string_view line,
                  int row) {
  int column = 1;
  for (std::size_t pos = 0; pos < line.size(); ++column) {
    const std::optional<char32_t> cp = NextUtf8(line, pos);
    const std::optional<uint8_t> byte = cp ? UnicodeToCp437(*cp) : std::nullopt;
    if (!byte || *byte < 32) {
      reader.FailHere("column " + std::to_string(column) +
                      (cp ? " has no printable code page 437 glyph" : " is not UTF-8"));
      break;
    }
    if (column > kPictureColumns) {
      reader.FailHere("more than 80 glyphs");
      break;
    }
    source.Char(column, row) = *byte;
  }
  for (; column <= kPictureColumns; ++column) source.Char(column, row) = ' ';
}

bool ReadGlyphLayer(SourceReader& reader, PictureSource& source) {
  return ReadLayer(reader, "glyphs", source.rows, [&](std::string_view line, int row) {
    ReadGlyphRow(reader, source, line, row);
  });
}

// A row of colours: 80 hex digits, text colours 0-f in the foreground and 0-7 in the background
// (the blink bit is never a picture's).
void ReadColourRow(const SourceReader& reader, PictureSource& source, std::string_view layer,
                   std::string_view line, int row) {
  const bool fore = layer == "foreground";
  if (line.size() != kPictureColumns) {
    reader.FailHere(std::to_string(line.size()) + " digits, the " + std::string(layer) +
                    " has 80 a row");
    return;
  }
  for (int column = 1; column <= kPictureColumns; ++column) {
    const int digit = DigitValue(line[static_cast<std::size_t>(column - 1)]);
    if (digit < 0 || (!fore && digit > 7)) {
      reader.FailHere("column " + std::to_string(column) +
                      (fore ? " is not a colour 0-f" : " is not a background 0-7"));
      break;
    }
    uint8_t& attr = source.Attr(column, row);
    attr = static_cast<uint8_t>(fore ? (attr & 0x70) | digit : (attr & 0x0F) | digit << 4);
  }
}

bool ReadColourLayer(SourceReader& reader, PictureSource& source, std::string_view layer) {
  return ReadLayer(reader, layer, source.rows, [&](std::string_view line, int row) {
    ReadColourRow(reader, source, layer, line, row);
  });
}

// After the background layer only blank lines and comments.
void CheckNothingAfterLayers(SourceReader& reader) {
  for (; !reader.AtEnd(); ++reader.at)
    if (!IsFiller(reader.lines[reader.at])) reader.FailHere("text after the background layer");
}

}  // namespace

std::optional<PictureSource> ParsePictureSource(std::string_view name, std::string_view text,
                                                std::vector<std::string>& errors) {
  const std::size_t errors_before = errors.size();
  SourceReader reader{name, Lines(WithoutByteOrderMark(text)), 0, &errors};
  PictureSource source;
  const bool have_rows = ReadHeader(reader, source);
  if (!CheckHeader(reader, source, have_rows)) return std::nullopt;
  source.cells.assign(static_cast<std::size_t>(source.rows * kPictureColumns * 2), 0);
  if (!ReadGlyphLayer(reader, source) || !ReadColourLayer(reader, source, "foreground") ||
      !ReadColourLayer(reader, source, "background"))
    return std::nullopt;
  CheckNothingAfterLayers(reader);
  if (errors.size() != errors_before) return std::nullopt;
  return source;
}

std::string PictureSourceText(const PictureSource& source) {
  return "title " + source.title + "\nauthor " + source.author + "\ngroup " + source.group +
         "\ndate " + source.date + "\nrows " + std::to_string(source.rows) + "\n\n" +
         PictureLayersText(source);
}

std::string PictureLayersText(const PictureSource& source) {
  std::string out = "glyphs\n";
  auto cell = [&](int column, int row, int byte) {
    return source
        .cells[static_cast<std::size_t>(((row - 1) * kPictureColumns + column - 1) * 2 + byte)];
  };
  for (int row = 1; row <= source.rows; ++row) {
    std::string line;
    for (int column = 1; column <= kPictureColumns; ++column)
      AppendUtf8(line, Cp437ToUnicode(cell(column, row, 0)));
    // Editors drop trailing spaces; the reader puts them back.
    while (line.ends_with(' ')) line.pop_back();
    out += line + "\n";
  }
  for (int shift : {0, 4}) {
    out += shift ? "background\n" : "foreground\n";
    for (int row = 1; row <= source.rows; ++row) {
      for (int column = 1; column <= kPictureColumns; ++column)
        out += kHexDigits[static_cast<std::size_t>(cell(column, row, 1) >> shift & 0x0F)];
      out += "\n";
    }
  }
  return out;
}

std::string PictureBin(const PictureSource& source) {
  SauceRecord sauce;
  sauce.title = source.title;
  sauce.author = source.author;
  sauce.group = source.group;
  sauce.date = source.date;
  sauce.file_size = static_cast<uint32_t>(source.cells.size());
  sauce.data_type = kSauceDataTypeBinaryText;
  sauce.file_type = kPictureColumns / 2;
  sauce.flags = kSauceFlagsNineDotFont;
  sauce.font = SauceVgaFont(source.rows);
  return std::string(source.cells.begin(), source.cells.end()) + SauceTrailer(sauce);
}

std::optional<PictureSource> PictureSourceFromBin(std::string_view name, std::string_view bin,
                                                  std::vector<std::string>& errors) {
  auto fail = [&](const std::string& message) {
    errors.push_back(std::string(name) + ": " + message);
    return std::nullopt;
  };
  const std::optional<SauceRecord> sauce = ParseSauce(bin);
  if (!sauce) return fail("no SAUCE record");
  if (sauce->Width() != kPictureColumns) return fail("the SAUCE record does not say 80 columns");
  const std::string_view art = SauceArt(bin);
  if (art.size() != 4000 && art.size() != 8000)
    return fail(std::to_string(art.size()) + " bytes of cells, a picture has 4000 or 8000");
  PictureSource source;
  source.title = sauce->title;
  source.author = sauce->author;
  source.group = sauce->group;
  source.date = sauce->date;
  source.rows = static_cast<int>(art.size() / (kPictureColumns * 2));
  source.cells.assign(art.begin(), art.end());
  for (std::size_t k = 0; k < source.cells.size(); k += 2) {
    if (source.cells[k] < 32 || source.cells[k + 1] & 0x80) {
      const std::size_t cell = k / 2;
      return fail("the cell at column " + std::to_string(cell % kPictureColumns + 1) + ", row " +
                  std::to_string(cell / kPictureColumns + 1) +
                  " has a control code or the blink bit");
    }
  }
  return source;
}

}  // namespace vz
