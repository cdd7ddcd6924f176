// draw_pictures: the few things a program does better than a hand, done on a picture source.
//
//   draw_pictures SOURCE.txt text ROW COLUMN TEXT
//       TEXT from COLUMN of ROW, with colour codes ("|f" white from here on, "||" a bar);
//       COLUMN "c" centres it on the row, "c:LEFT-RIGHT" between two columns. Each cell keeps
//       its background.
//   draw_pictures SOURCE.txt ramp ROW LEFT RIGHT GLYPH COLOURS
//       GLYPH across the columns, its colours (hex digits, "19bf") spread from both ends to
//       the middle; the backgrounds stay.
//   draw_pictures SOURCE.txt seed LEFT TOP RIGHT BOTTOM SEED GLYPHS COLOURS
//       a textured field to shape by hand: the glyphs ("░▒▓") in their colours (one
//       "fg/bg" pair each, comma-separated: "1/0,9/1,b/1"), laid by seeded smooth noise.
//
// It rewrites the layers of SOURCE.txt in place and never runs in the build: lettering and
// composition are drawn by hand in the source.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "authoring/picture_sources.h"
#include "tools/picture_canvas.h"

namespace {

int Usage() {
  std::cerr << "usage: draw_pictures SOURCE.txt text ROW COLUMN|c|c:LEFT-RIGHT TEXT\n"
               "       draw_pictures SOURCE.txt ramp ROW LEFT RIGHT GLYPH COLOURS\n"
               "       draw_pictures SOURCE.txt seed LEFT TOP RIGHT BOTTOM SEED GLYPHS COLOURS\n";
  return 2;
}

bool Number(const std::string& s, int& out) {
  std::size_t used = 0;
  try {
    out = std::stoi(s, &used);
  } catch (const std::logic_error&) {
    return false;
  }
  return used == s.size();
}

int Hex(char c) {
  const std::string digits = "0123456789abcdef";
  const std::size_t at = digits.find(static_cast<char>(c | 0x20));
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

// "19bf": foregrounds; "1/0,9/1": foreground and background pairs.
bool Colours(const std::string& s, bool pairs, std::vector<uint8_t>& out) {
  if (!pairs) {
    for (char c : s) {
      if (Hex(c) < 0) return false;
      out.push_back(static_cast<uint8_t>(Hex(c)));
    }
    return !out.empty();
  }
  std::istringstream in(s);
  for (std::string pair; std::getline(in, pair, ',');) {
    if (pair.size() != 3 || pair[1] != '/' || Hex(pair[0]) < 0 || Hex(pair[2]) < 0 ||
        Hex(pair[2]) > 7)
      return false;
    out.push_back(static_cast<uint8_t>(Hex(pair[0]) | Hex(pair[2]) << 4));
  }
  return !out.empty();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string path = argv[1], command = argv[2];
  const std::vector<std::string> args(argv + 3, argv + argc);
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "error: " << path << ": cannot be read\n";
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::vector<std::string> errors;
  std::optional<vz::PictureSource> picture = vz::ParsePictureSource(path, text.str(), errors);
  if (!picture) {
    for (const std::string& e : errors) std::cerr << "error: " << e << "\n";
    return 1;
  }
  vz::Canvas canvas(*picture);
  std::string error = "bad arguments";
  bool done = false;
  int n[5] = {};
  std::vector<uint8_t> colours;
  if (command == "text" && args.size() == 3 && Number(args[0], n[0])) {
    const std::string& column = args[1];
    if (column == "c") {
      done = canvas.Centre(n[0], args[2], &error);
    } else if (column.starts_with("c:") && column.find('-') != std::string::npos) {
      const std::size_t dash = column.find('-');
      done = Number(column.substr(2, dash - 2), n[1]) && Number(column.substr(dash + 1), n[2]) &&
             canvas.Centre(n[0], args[2], &error, n[1], n[2]);
    } else {
      done = Number(column, n[1]) && canvas.Write(n[1], n[0], args[2], &error);
    }
  } else if (command == "ramp" && args.size() == 5 && Number(args[0], n[0]) &&
             Number(args[1], n[1]) && Number(args[2], n[2]) && Colours(args[4], false, colours)) {
    done = canvas.Ramp(n[0], n[1], n[2], args[3], colours, &error);
  } else if (command == "seed" && args.size() == 7 && Number(args[0], n[0]) &&
             Number(args[1], n[1]) && Number(args[2], n[2]) && Number(args[3], n[3]) &&
             Number(args[4], n[4]) && Colours(args[6], true, colours)) {
    done =
        canvas.Seed(n[0], n[1], n[2], n[3], static_cast<uint32_t>(n[4]), args[5], colours, &error);
  } else if (command != "text" && command != "ramp" && command != "seed") {
    return Usage();
  }
  if (!done) {
    std::cerr << "error: " << command << ": " << error << "\n";
    return 1;
  }
  // The header stays as written, comments and all; the layers are written afresh.
  const std::string original = text.str();
  const std::size_t layers = original.starts_with("glyphs\n") ? 0 : original.find("\nglyphs\n") + 1;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << original.substr(0, layers) << vz::PictureLayersText(*picture);
  if (!out) {
    std::cerr << "error: " << path << ": cannot be written\n";
    return 1;
  }
  return 0;
}
