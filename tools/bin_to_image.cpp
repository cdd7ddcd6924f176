// bin_to_image: turns the pictures' .BIN files (picture_tool makes them from the sources) into
// built-in ScreenImage records.
//   bin_to_image OUT.cpp Name=FILE.BIN:ROWS ...
// Each .BIN is raw cells (character, attribute; 160 bytes a row) with a SAUCE record at the
// end. The tool checks the size against the rows given, that the record says 80 columns, and
// that every cell is drawable (no code below 32, no blink bit), then writes one accessor per
// picture returning its record, and the credits of each (its file name and SAUCE fields).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "formats/sauce.h"

namespace {

struct Source {
  std::string name;
  std::string path;
  int rows = 0;
};

// A C++ string literal for `text`.
std::string Literal(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (b < 32 || b > 126) {
      char octal[8];
      std::snprintf(octal, sizeof octal, "\\%03o", b);
      out += octal;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "bin_to_image: %s\n", message.c_str());
  return 1;
}

bool ParseSource(const std::string& arg, Source& out) {
  const auto eq = arg.find('=');
  const auto colon = arg.rfind(':');
  if (eq == std::string::npos || colon == std::string::npos || colon < eq) return false;
  out.name = arg.substr(0, eq);
  out.path = arg.substr(eq + 1, colon - eq - 1);
  out.rows = std::atoi(arg.substr(colon + 1).c_str());
  return !out.name.empty() && (out.rows == 25 || out.rows == 50);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Fail("usage: bin_to_image OUT.cpp Name=FILE.BIN:ROWS ...");
  std::ostringstream out;
  std::ostringstream credits;
  credits << "\nconst PictureCredits& CreditsOf(const ScreenImage& image) {\n";
  out << "// Made by tools/bin_to_image from the pictures in display/pictures; do not edit.\n"
         "#include \"display/screen_images.h\"\n\nnamespace vz {\n";
  for (int i = 2; i < argc; ++i) {
    Source src;
    if (!ParseSource(argv[i], src)) return Fail(std::string("bad picture argument ") + argv[i]);
    std::ifstream in(src.path, std::ios::binary);
    if (!in) return Fail("cannot read " + src.path);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto sauce = vz::ParseSauce(file);
    if (!sauce) return Fail(src.path + ": no SAUCE record");
    if (sauce->Width() != 80) return Fail(src.path + ": the SAUCE record does not say 80 columns");
    const std::string_view art = vz::SauceArt(file);
    const std::size_t length = static_cast<std::size_t>(80 * src.rows * 2);
    if (art.size() != length)
      return Fail(src.path + ": " + std::to_string(art.size()) + " bytes of cells, expected " +
                  std::to_string(length));
    for (std::size_t k = 0; k < art.size(); k += 2) {
      const auto ch = static_cast<uint8_t>(art[k]);
      const auto attr = static_cast<uint8_t>(art[k + 1]);
      if (ch < 32 || attr & 0x80) {
        const std::size_t cell = k / 2;
        return Fail(src.path + ": cell at column " + std::to_string(cell % 80 + 1) + ", row " +
                    std::to_string(cell / 80 + 1) + " has a control code or the blink bit");
      }
    }
    out << "\nnamespace {\n// " << sauce->title << " (" << sauce->author << ", " << sauce->group
        << ")\nconstexpr uint8_t k" << src.name << "Cells[" << length << "] = {";
    for (std::size_t k = 0; k < art.size(); ++k) {
      out << (k % 20 == 0 ? "\n    " : " ") << static_cast<int>(static_cast<uint8_t>(art[k]))
          << ",";
    }
    out << "\n};\nconstexpr ScreenImage k" << src.name << "{80, " << src.rows << ", " << length
        << ", k" << src.name << "Cells};\n}  // namespace\n\nconst ScreenImage& " << src.name
        << "() { return k" << src.name << "; }\n";
    const std::size_t slash = src.path.find_last_of('/');
    const std::string file_name =
        slash == std::string::npos ? src.path : src.path.substr(slash + 1);
    out << "\nnamespace {\nconstexpr PictureCredits k" << src.name << "Credits{"
        << Literal(file_name) << ", " << Literal(sauce->title) << ", " << Literal(sauce->author)
        << ", " << Literal(sauce->group) << ", " << Literal(sauce->date) << "};\n}  // namespace\n";
    credits << "  if (&image == &k" << src.name << ") return k" << src.name << "Credits;\n";
  }
  credits << "  static constexpr PictureCredits kNone{};\n  return kNone;\n}\n";
  out << credits.str() << "\n}  // namespace vz\n";
  std::ofstream file_out(argv[1], std::ios::binary);
  file_out << out.str();
  if (!file_out) return Fail(std::string("cannot write ") + argv[1]);
  return 0;
}
