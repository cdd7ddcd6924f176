/*
 * Pins down the UTF-8 decoder, the encoder and stepper that go with it, and the code page 437
 * tables. The tables of cases compare character, length and cut_off at once, so a right character
 * with a wrong length still fails. What ends a sequence decides its kind: a byte that does not fit
 * gives a bad unit, the end of the bytes a cut-off one. The later tests go from a code point or a
 * byte to its encoding or glyph and back.
 */
#include "formats/utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "formats/cp437.h"

namespace vz {

// GoogleTest finds this by argument-dependent lookup to print a unit in a failure, so it has to
// stand in the namespace of Utf8Unit, outside the unnamed one below.
void PrintTo(const Utf8Unit& unit, std::ostream* os) {
  if (unit.code_point) {
    *os << "U+" << std::hex << static_cast<uint32_t>(*unit.code_point) << std::dec;
  } else {
    *os << (unit.cut_off ? "cut off" : "bad");
  }
  *os << " of " << unit.length;
}

namespace {

struct Case {
  const char* name;
  std::string bytes;
  Utf8Unit unit;
};

Utf8Unit Good(char32_t code_point, std::size_t length) {
  return Utf8Unit{code_point, length, false};
}
Utf8Unit Bad(std::size_t length) {
  return Utf8Unit{std::nullopt, length, false};
}
Utf8Unit CutOff(std::size_t length) {
  return Utf8Unit{std::nullopt, length, true};
}

TEST(Utf8Test, CharactersAtTheBoundsOfEachLength) {
  // Many neighbours stand either side of a change in length or of the surrogates: U+07FF is DF BF,
  // two bytes, and U+0800 is E0 A0 80, three.
  const std::vector<Case> cases = {
      {"NUL", std::string(1, '\0'), Good(0, 1)},
      {"U+007F", "\x7F", Good(0x7F, 1)},
      {"U+0080", "\xC2\x80", Good(0x80, 2)},
      {"U+07FF", "\xDF\xBF", Good(0x7FF, 2)},
      {"U+0800", "\xE0\xA0\x80", Good(0x800, 3)},
      {"U+D7FF", "\xED\x9F\xBF", Good(0xD7FF, 3)},
      {"U+E000", "\xEE\x80\x80", Good(0xE000, 3)},
      {"U+FFFF", "\xEF\xBF\xBF", Good(0xFFFF, 3)},
      {"U+10000", "\xF0\x90\x80\x80", Good(0x10000, 4)},
      {"U+10FFFF", "\xF4\x8F\xBF\xBF", Good(0x10FFFF, 4)},
      {"only the first character", "\xC3\xA9z", Good(0xE9, 2)},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeUtf8(c.bytes), c.unit) << c.name;
}

// A bad unit is the longest start of a well-formed sequence, or its first byte alone.
TEST(Utf8Test, MalformedSequencesAreOneBadUnitEach) {
  // In E0 9F BF the second byte is below A0, the least that E0 allows, so the unit is E0 alone; in
  // E2 96 z the first two fit, so it is two bytes long.
  const std::vector<Case> cases = {
      {"stray continuation byte", "\x80z", Bad(1)},
      {"last continuation byte", "\xBF\xBF", Bad(1)},
      {"C0: overlong NUL", std::string("\xC0\x80", 2), Bad(1)},
      {"C1: overlong U+007F", "\xC1\xBF", Bad(1)},
      {"overlong U+0000 in three", "\xE0\x80\x80", Bad(1)},
      {"overlong U+07FF in three", "\xE0\x9F\xBF", Bad(1)},
      {"overlong U+FFFF in four", "\xF0\x8F\xBF\xBF", Bad(1)},
      {"surrogate U+D800", "\xED\xA0\x80", Bad(1)},
      {"surrogate U+DFFF", "\xED\xBF\xBF", Bad(1)},
      {"U+110000", "\xF4\x90\x80\x80", Bad(1)},
      {"F5 lead", "\xF5\x80\x80\x80", Bad(1)},
      {"FE", "\xFE", Bad(1)},
      {"FF", "\xFF", Bad(1)},
      {"two-byte lead then a letter", "\xC3z", Bad(1)},
      {"three-byte start then a letter", "\xE2\x96z", Bad(2)},
      {"four-byte start then a letter", "\xF0\x9F\x8Ez", Bad(3)},
      {"start then another lead", "\xE2\x96\xC3\xA9", Bad(2)},
      {"two leads", "\xC3\xC3\xA9", Bad(1)},
      {"E0 then a continuation byte below its range", "\xE0\x80", Bad(1)},
      {"F4 then a continuation byte above its range", "\xF4\x90", Bad(1)},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeUtf8(c.bytes), c.unit) << c.name;
}

// A reader of a stream waits for the rest; any other reader takes these as one bad unit.
TEST(Utf8Test, SequencesCutOffByTheEndOfTheBytes) {
  // F4 8F may still become a character and is cut off, while F4 90 above can become none and is
  // bad.
  const std::vector<Case> cases = {
      {"two-byte lead", "\xC3", CutOff(1)},
      {"E0 lead", "\xE0", CutOff(1)},
      {"ED lead", "\xED", CutOff(1)},
      {"three-byte start", "\xE2\x96", CutOff(2)},
      {"four-byte start", "\xF0\x9F\x8E", CutOff(3)},
      {"F4 start", "\xF4\x8F", CutOff(2)},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeUtf8(c.bytes), c.unit) << c.name;
}

TEST(Utf8Test, EveryCodePointComesBackFromItsEncoding) {
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    if (cp == 0xD800) cp = 0xE000;  // surrogates have no encoding
    std::string bytes;
    AppendUtf8(bytes, cp);
    ASSERT_EQ(DecodeUtf8(bytes), Good(cp, bytes.size())) << std::hex << static_cast<uint32_t>(cp);
  }
}

TEST(Utf8Test, NextUtf8StepsOverBadUnits) {
  const std::string text = "a\xE2\x96z\xC0\xAF\xE2";
  // Each step: the character as a number (-1 for none), and where the next one starts.
  std::vector<std::pair<long, std::size_t>> steps;
  // NextUtf8 moves the position itself, so the loop has no step of its own.
  for (std::size_t at = 0; at < text.size();) {
    const auto cp = NextUtf8(text, at);
    steps.emplace_back(cp ? static_cast<long>(*cp) : -1, at);
  }
  // E2 96 is one step, from 1 to 3; C0 and AF are one each; the E2 at the end is a bad unit too,
  // since no more bytes come.
  const std::vector<std::pair<long, std::size_t>> want = {{'a', 1}, {-1, 3}, {'z', 4},
                                                          {-1, 5},  {-1, 6}, {-1, 7}};
  EXPECT_EQ(steps, want);
}

// Every byte's glyph leads back to the byte (byte 0 shows a space, which is byte 32); what the
// page has no glyph for gives nothing.
TEST(Cp437Test, EveryGlyphComesBackToItsByte) {
  for (int byte = 1; byte < 256; ++byte) {
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(byte))), byte) << byte;
  }
  EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(0)), 32);
  // Bytes 0x1F and 0x7F have glyphs, but these lie at other code points, so the numbers themselves
  // lead to no byte.
  for (char32_t outside :
       {char32_t{0}, char32_t{0x1F}, char32_t{0x7F}, char32_t{0x2601}, char32_t{0x10FFFF}}) {
    EXPECT_EQ(UnicodeToCp437(outside), std::nullopt) << static_cast<uint32_t>(outside);
  }
}

}  // namespace
}  // namespace vz
