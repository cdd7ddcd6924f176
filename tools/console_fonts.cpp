// vz_console_fonts: builds the VGA glyph tables from Debian's console fonts.
//
//   vz_console_fonts --font16 F --font8 F [--font8-fill F] --out FILE.cpp
//
// Each font is a gzipped PSF1 or PSF2 file. Every code page 437 byte is looked up through its
// Unicode code point in the font's Unicode table. The 8x8 fill font answers for the glyphs the
// main 8x8 font lacks: through its own Unicode table if it has one, otherwise by position in IBM
// code page 865 order, which matches 437 everywhere but 9Bh, 9Dh and AFh. The tool fails when a
// glyph is found nowhere, so a font package that changes cannot slip a hole into the build.
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "formats/cp437.h"

namespace {

// Builds two C++ glyph tables, 8x16 and 8x8, from console font files. LoadPsf unpacks a file and
// has the parser for its format fill a PsfFont: the glyph bitmaps in file order, and a map from
// code point to glyph index. BuildTable then looks up each of the 256 bytes, turning to the fill
// font where the main one has no glyph, and EmitTable prints the result as source. Failures travel
// up as a false or empty result with the reason in a shared error string, which main prints. The
// output file is opened only after both tables are complete.
struct PsfFont {
  int width = 0;
  int height = 0;
  int bytes_per_glyph = 0;
  std::vector<std::vector<uint8_t>> glyphs;
  std::map<char32_t, int> glyph_for_code_point;  // empty when the font has no Unicode table
};

// gzread also passes through a file that isn't compressed, so a plain PSF file loads too. A read
// error gives nothing at all, not the part already unpacked.
std::optional<std::vector<uint8_t>> ReadGzip(const std::string& path) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (!file) return std::nullopt;
  std::vector<uint8_t> bytes;
  std::array<uint8_t, 16384> chunk{};
  for (;;) {
    const int n = gzread(file, chunk.data(), static_cast<unsigned>(chunk.size()));
    if (n < 0) {
      gzclose(file);
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + n);
  }
  gzclose(file);
  return bytes;
}

// Lowest byte first: 72 B5 4A 86 reads as 0x864AB572. The caller must make sure that four bytes
// exist at `at`. Each byte is widened before its shift, as a plain int would overflow when the top
// byte is 0x80 or more.
uint32_t ReadLe32(const std::vector<uint8_t>& b, std::size_t at) {
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
         static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// Relies on LoadPsf having checked for four bytes, which are the whole header: two of magic, the
// mode and the height. The width is always 8, so a glyph takes one byte per row.
bool ParsePsf1(const std::vector<uint8_t>& b, PsfFont& font, std::string& error) {
  const uint8_t mode = b[2];
  font.width = 8;
  font.height = b[3];
  font.bytes_per_glyph = font.height;
  const int count = (mode & 0x01) ? 512 : 256;
  // The Unicode table, if there is one, starts right behind the glyphs: for 256 glyphs of 16
  // bytes, at 4 + 4096 = 4100.
  const std::size_t table = 4 + static_cast<std::size_t>(count) * font.bytes_per_glyph;
  if (b.size() < table) return (error = "truncated PSF1 glyphs", false);
  for (int i = 0; i < count; ++i) {
    const auto from = b.begin() + 4 + static_cast<std::ptrdiff_t>(i) * font.bytes_per_glyph;
    font.glyphs.emplace_back(from, from + font.bytes_per_glyph);
  }
  // A font without a table is still valid; its empty map is what later tells GlyphFromFill to go
  // by position.
  if (!(mode & 0x06)) return true;
  // Per glyph: 16-bit code points, then 0xFFFE and sequences (skipped), then 0xFFFF.
  std::size_t at = table;
  for (int glyph = 0; glyph < count; ++glyph) {
    bool in_sequences = false;
    for (;;) {
      if (at + 2 > b.size()) return (error = "truncated PSF1 Unicode table", false);
      const uint16_t u = static_cast<uint16_t>(b[at] | b[at + 1] << 8);
      at += 2;
      if (u == 0xFFFF) break;
      // Set before the test below, so the marker itself is not recorded as a code point. Sequences
      // have to be skipped because their parts would otherwise be taken for characters this glyph
      // draws alone.
      if (u == 0xFFFE) in_sequences = true;
      // emplace leaves an existing entry as it is, so when two glyphs claim the same code point
      // the earlier one wins.
      if (!in_sequences) font.glyph_for_code_point.emplace(u, glyph);
    }
  }
  return true;
}

bool ParsePsf2(const std::vector<uint8_t>& b, PsfFont& font, std::string& error) {
  if (b.size() < 32) return (error = "truncated PSF2 header", false);
  const uint32_t header_size = ReadLe32(b, 8);
  const uint32_t flags = ReadLe32(b, 12);
  const uint32_t count = ReadLe32(b, 16);
  font.bytes_per_glyph = static_cast<int>(ReadLe32(b, 20));
  font.height = static_cast<int>(ReadLe32(b, 24));
  font.width = static_cast<int>(ReadLe32(b, 28));
  if (count > 65536 || font.bytes_per_glyph > 4096)
    return (error = "implausible PSF2 header", false);
  // Counts from the header size the file states, not from a fixed 32, so a longer header is
  // stepped over. With a 32-byte header and 512 glyphs of 16 bytes the table starts at 32 + 8192 =
  // 8224.
  const std::size_t table = header_size + static_cast<std::size_t>(count) * font.bytes_per_glyph;
  if (b.size() < table) return (error = "truncated PSF2 glyphs", false);
  for (uint32_t i = 0; i < count; ++i) {
    const auto from =
        b.begin() + header_size + static_cast<std::ptrdiff_t>(i) * font.bytes_per_glyph;
    font.glyphs.emplace_back(from, from + font.bytes_per_glyph);
  }
  if (!(flags & 0x01)) return true;
  // Per glyph: UTF-8 code points, then 0xFE and sequences (skipped), then 0xFF.
  std::size_t at = table;
  for (uint32_t glyph = 0; glyph < count; ++glyph) {
    bool in_sequences = false;
    for (;;) {
      if (at >= b.size()) return (error = "truncated PSF2 Unicode table", false);
      // The two marker bytes must be tested before decoding: neither FE nor FF can occur in UTF-8,
      // so NextUtf8 gets only what should be a character.
      if (b[at] == 0xFF) {
        ++at;
        break;
      }
      if (b[at] == 0xFE) {
        in_sequences = true;
        ++at;
        continue;
      }
      const std::string_view rest(reinterpret_cast<const char*>(b.data()), b.size());
      // Nothing else in this branch moves `at`, so the loop counts on NextUtf8 to step it past the
      // character.
      const auto cp = vz::NextUtf8(rest, at);
      if (!cp) return (error = "bad UTF-8 in PSF2 Unicode table", false);
      if (!in_sequences) font.glyph_for_code_point.emplace(*cp, static_cast<int>(glyph));
    }
  }
  return true;
}

// Tells the format by the first bytes, not by the file name. The size test comes first in each
// condition because the magic is read straight from the buffer. The parsers report only what is
// wrong; the path is put in front here, once for all of them.
std::optional<PsfFont> LoadPsf(const std::string& path, std::string& error) {
  const auto bytes = ReadGzip(path);
  if (!bytes) {
    error = path + ": cannot read";
    return std::nullopt;
  }
  PsfFont font;
  bool ok = false;
  if (bytes->size() >= 4 && (*bytes)[0] == 0x36 && (*bytes)[1] == 0x04) {
    ok = ParsePsf1(*bytes, font, error);
  } else if (bytes->size() >= 4 && ReadLe32(*bytes, 0) == 0x864AB572u) {
    ok = ParsePsf2(*bytes, font, error);
  } else {
    error = "not a PSF font";
  }
  if (!ok) {
    error = path + ": " + error;
    return std::nullopt;
  }
  return font;
}

// The glyph rows a font has for a code page 437 byte through its Unicode table.
std::optional<std::vector<uint8_t>> GlyphByUnicode(const PsfFont& font, uint8_t byte) {
  const auto it = font.glyph_for_code_point.find(vz::Cp437ToUnicode(byte));
  if (it == font.glyph_for_code_point.end()) return std::nullopt;
  // The index is always in range, as both parsers load all the glyphs before they map any code
  // point to one.
  return font.glyphs[static_cast<std::size_t>(it->second)];
}

// A fill font with a Unicode table is asked through that table alone; a character missing there is
// not then tried by position. Only a font without one is indexed by the byte itself, and it must
// have at least 256 glyphs.
std::optional<std::vector<uint8_t>> GlyphFromFill(const PsfFont& font, uint8_t byte) {
  if (!font.glyph_for_code_point.empty()) return GlyphByUnicode(font, byte);
  // Code page 865 puts other letters at these three places.
  if (byte == 0x9B || byte == 0x9D || byte == 0xAF || font.glyphs.size() < 256) return std::nullopt;
  return font.glyphs[byte];
}

// Requiring as many bytes as rows means one byte per row, which is what the emitted arrays hold. A
// font of another size would give initialisers that don't fit them.
bool CheckCellSize(const PsfFont& font, int height, const std::string& path, std::string& error) {
  if (font.width == 8 && font.height == height && font.bytes_per_glyph == height) return true;
  error = path + ": expected an 8x" + std::to_string(height) + " font";
  return false;
}

// The 256 glyphs of one table, each `height` rows of one byte (bit 7 the leftmost pixel).
std::optional<std::vector<std::vector<uint8_t>>> BuildTable(const PsfFont& main_font,
                                                            const PsfFont* fill, int height,
                                                            std::string& error) {
  std::vector<std::vector<uint8_t>> table;
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never end.
  for (int byte = 0; byte < 256; ++byte) {
    const uint8_t b = static_cast<uint8_t>(byte);
    auto glyph = GlyphByUnicode(main_font, b);
    // The main font has the first say for each byte, so the fill font can't replace a glyph that
    // the main one has.
    if (!glyph && fill) glyph = GlyphFromFill(*fill, b);
    if (!glyph) {
      char message[96];
      std::snprintf(message, sizeof message, "no 8x%d glyph for byte %d (U+%04X)", height, byte,
                    static_cast<unsigned>(vz::Cp437ToUnicode(b)));
      error = message;
      return std::nullopt;
    }
    table.push_back(*glyph);
  }
  return table;
}

void EmitTable(std::ostringstream& out, const char* name, int height,
               const std::vector<std::vector<uint8_t>>& table) {
  // Braces are doubled here and around each glyph because std::array wraps a plain array: one pair
  // is for the object, one for the array inside it.
  out << "const std::array<std::array<uint8_t, " << height << ">, 256> " << name << " = {{\n";
  for (std::size_t i = 0; i < table.size(); ++i) {
    out << "    {{";
    for (std::size_t row = 0; row < table[i].size(); ++row) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%s0x%02X", row ? ", " : "", table[i][row]);
      out << hex;
    }
    out << "}},  // " << i << "\n";
  }
  out << "}};\n\n";
}

struct Arguments {
  std::string font16, font8, font8_fill, out;
};

// Takes flag and value pairs in any order; a repeated flag keeps its last value. With the
// program's name in front, whole pairs make argc odd: three pairs give 7. A last flag without its
// value is passed over by the loop and caught by the even count.
std::optional<Arguments> ParseArguments(int argc, char** argv) {
  Arguments args;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view flag = argv[i];
    std::string* target = flag == "--font16"       ? &args.font16
                          : flag == "--font8"      ? &args.font8
                          : flag == "--font8-fill" ? &args.font8_fill
                          : flag == "--out"        ? &args.out
                                                   : nullptr;
    if (!target) return std::nullopt;
    *target = argv[i + 1];
  }
  if (argc % 2 == 0 || args.font16.empty() || args.font8.empty() || args.out.empty()) {
    return std::nullopt;
  }
  return args;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "vz_console_fonts: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const auto args = ParseArguments(argc, argv);
  if (!args) return Fail("usage: --font16 F --font8 F [--font8-fill F] --out FILE.cpp");
  std::string error;
  const auto font16 = LoadPsf(args->font16, error);
  // Either half of the test fills `error` when it fails, so one message serves both. The check on
  // font16 has to come first, as the second half dereferences it.
  if (!font16 || !CheckCellSize(*font16, 16, args->font16, error)) return Fail(error);
  const auto font8 = LoadPsf(args->font8, error);
  if (!font8 || !CheckCellSize(*font8, 8, args->font8, error)) return Fail(error);
  std::optional<PsfFont> fill;
  // An empty value counts as no fill font. The fill must itself be 8x8, since its glyphs go into
  // the same table.
  if (!args->font8_fill.empty()) {
    fill = LoadPsf(args->font8_fill, error);
    if (!fill || !CheckCellSize(*fill, 8, args->font8_fill, error)) return Fail(error);
  }
  // The 8x16 table gets no fill font, so its main font must have all 256 characters itself.
  const auto table16 = BuildTable(*font16, nullptr, 16, error);
  if (!table16) return Fail(args->font16 + ": " + error);
  const auto table8 = BuildTable(*font8, fill ? &*fill : nullptr, 8, error);
  if (!table8) return Fail(args->font8 + ": " + error);

  std::ostringstream out;
  out << "// Generated at build time by vz_console_fonts from Debian's console fonts.\n"
         "#include \"machine/vga_font.h\"\n\nnamespace vz {\n\n";
  EmitTable(out, "kVgaFont8x16", 16, *table16);
  EmitTable(out, "kVgaFont8x8", 8, *table8);
  out << "}  // namespace vz\n";
  std::ofstream file(args->out, std::ios::binary | std::ios::trunc);
  file << out.str();
  // Also catches a file that could not be opened, as the stream then stays in its failed state and
  // the write above does nothing.
  if (!file) return Fail("cannot write " + args->out);
  return 0;
}
