/*
 * Reads and writes the fixed 128-byte record at the end of an art file, and finds where the art in
 * front of it stops. Parsing and writing share one set of offsets and mirror each other field by
 * field, so a change of layout has to be made in both. SauceArt relies on ParseSauce to tell
 * whether a record is there.
 */
#include "formats/sauce.h"

#include <algorithm>

namespace vz {

namespace {
// Offsets inside the 128-byte record.
constexpr int kTitle = 7, kAuthor = 42, kGroup = 62, kDate = 82, kFileSize = 90, kDataType = 94,
              kFileType = 95, kTInfo1 = 96, kComments = 104, kFlags = 105, kFont = 106;

std::string Field(std::string_view r, int at, int width) {
  std::string s(r.substr(at, width));
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}
uint32_t Le(std::string_view r, int at, int bytes) {
  uint32_t v = 0;
  // The lowest byte comes first in the file, so the loop starts from the last one: A0 00 gives
  // 0xA0, or 160.
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(r[at + i]);
  return v;
}
// Text longer than the width is cut, so it cannot run into the next field.
void PutField(std::string& r, int at, int width, std::string_view text, char pad) {
  for (int i = 0; i < width; ++i) r[at + i] = i < static_cast<int>(text.size()) ? text[i] : pad;
}
void PutLe(std::string& r, int at, int bytes, uint32_t v) {
  for (int i = 0; i < bytes; ++i) r[at + i] = static_cast<char>(v >> (8 * i) & 0xFF);
}
}  // namespace

std::optional<SauceRecord> ParseSauce(std::string_view file) {
  if (file.size() < kSauceBytes) return std::nullopt;
  const std::string_view r = file.substr(file.size() - kSauceBytes);
  // The version digits are part of the match, so a record of another version counts as none.
  if (r.substr(0, 7) != "SAUCE00") return std::nullopt;
  SauceRecord s;
  s.title = Field(r, kTitle, 35);
  s.author = Field(r, kAuthor, 20);
  s.group = Field(r, kGroup, 20);
  s.date = Field(r, kDate, 8);
  s.file_size = Le(r, kFileSize, 4);
  s.data_type = static_cast<uint8_t>(r[kDataType]);
  s.file_type = static_cast<uint8_t>(r[kFileType]);
  s.tinfo1 = static_cast<uint16_t>(Le(r, kTInfo1, 2));
  s.tinfo2 = static_cast<uint16_t>(Le(r, kTInfo1 + 2, 2));
  s.tinfo3 = static_cast<uint16_t>(Le(r, kTInfo1 + 4, 2));
  s.tinfo4 = static_cast<uint16_t>(Le(r, kTInfo1 + 6, 2));
  s.comments = static_cast<uint8_t>(r[kComments]);
  s.flags = static_cast<uint8_t>(r[kFlags]);
  s.font = Field(r, kFont, 22);
  return s;
}

std::string SauceTrailer(const SauceRecord& s) {
  std::string r(kSauceBytes, '\0');
  PutField(r, 0, 7, "SAUCE00", ' ');
  PutField(r, kTitle, 35, s.title, ' ');
  PutField(r, kAuthor, 20, s.author, ' ');
  PutField(r, kGroup, 20, s.group, ' ');
  PutField(r, kDate, 8, s.date, ' ');
  PutLe(r, kFileSize, 4, s.file_size);
  r[kDataType] = static_cast<char>(s.data_type);
  r[kFileType] = static_cast<char>(s.file_type);
  PutLe(r, kTInfo1, 2, s.tinfo1);
  PutLe(r, kTInfo1 + 2, 2, s.tinfo2);
  PutLe(r, kTInfo1 + 4, 2, s.tinfo3);
  PutLe(r, kTInfo1 + 6, 2, s.tinfo4);
  r[kComments] = static_cast<char>(s.comments);
  r[kFlags] = static_cast<char>(s.flags);
  // The font is padded with zeros where the other texts take spaces; Field strips both.
  PutField(r, kFont, 22, s.font, '\0');
  return std::string(1, '\x1A') + r;
}

std::string_view SauceArt(std::string_view file) {
  const auto record = ParseSauce(file);
  if (!record) return file;
  const std::size_t before = file.size() - kSauceBytes;
  // The limit keeps too large a stored size from taking in the record. With 4000 bytes of art and
  // the mark, `before` is 4001 and `end` 4000.
  std::size_t end = std::min<std::size_t>(record->file_size, before);
  // Without a trustworthy size, cut at the end-of-file mark in front of the record.
  if (record->file_size == 0 && before > 0 && file[before - 1] == '\x1A') end = before - 1;
  return file.substr(0, end);
}

}  // namespace vz
