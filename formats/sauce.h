// The SAUCE record that ANSI editors put at the end of an art file: title, author, group and
// what the data is (for .BIN cells: BinaryText, with half the width in the file-type byte).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vz {

inline constexpr int kSauceBytes = 128;
inline constexpr uint8_t kSauceDataTypeCharacter = 1;
inline constexpr uint8_t kSauceDataTypeBinaryText = 5;
inline constexpr uint8_t kSauceFileTypeAnsi = 1;         // character art: ANSi
inline constexpr uint8_t kSauceFlagsNineDotFont = 0x04;  // letter spacing: 9 pixels

// The font name for a VGA text screen of `rows` rows: the 8x16 font, or the 8x8 one for 50.
inline const char* SauceVgaFont(int rows) {
  return rows > 25 ? "IBM VGA50" : "IBM VGA";
}

struct SauceRecord {
  std::string title;       // up to 35 characters
  std::string author;      // up to 20
  std::string group;       // up to 20
  std::string date;        // CCYYMMDD
  uint32_t file_size = 0;  // bytes of art before the end-of-file mark and the record
  uint8_t data_type = kSauceDataTypeBinaryText;
  uint8_t file_type = 40;  // BinaryText: width / 2
  uint16_t tinfo1 = 0, tinfo2 = 0, tinfo3 = 0, tinfo4 = 0;
  uint8_t comments = 0;
  uint8_t flags = 0;
  std::string font;  // up to 22 characters, e.g. "IBM VGA" or "IBM VGA50"

  // Cells per row: BinaryText keeps half of it in the file type, character art in TInfo1.
  int Width() const { return data_type == kSauceDataTypeBinaryText ? file_type * 2 : tinfo1; }
};

// The record at the end of `file`, if there is one.
std::optional<SauceRecord> ParseSauce(std::string_view file);
// The end-of-file mark (26) and the 128-byte record, ready to append to the art.
std::string SauceTrailer(const SauceRecord& record);
// The art alone: what comes before the record (and its end-of-file mark), or the whole file.
std::string_view SauceArt(std::string_view file);

}  // namespace vz
