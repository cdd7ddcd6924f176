// picture_tool: between a picture's text source and its .BIN.
//   picture_tool bin SOURCE.txt OUT.BIN     checks the source and writes the .BIN (the build)
//   picture_tool source IN.BIN OUT.txt      an edited .BIN back into a text source
// On a fault it names the file and line, writes nothing and fails. The program does the same
// (`vortzine --convert-picture`) through the same functions.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "authoring/picture_conversion.h"

namespace {

bool ReadAll(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  out = text.str();
  return true;
}

// Writes beside the target and renames, so a failed run leaves no half file.
bool WriteAll(const std::string& path, const std::string& bytes) {
  const std::string partial = path + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) return false;
  }
  std::error_code ec;
  std::filesystem::rename(partial, path, ec);
  return !ec;
}

int Usage() {
  std::cerr << "usage: picture_tool bin SOURCE.txt OUT.BIN\n"
               "       picture_tool source IN.BIN OUT.txt\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return Usage();
  const std::string command = argv[1], in_path = argv[2], out_path = argv[3];
  if (command != "bin" && command != "source") return Usage();
  std::string input;
  if (!ReadAll(in_path, input)) {
    std::cerr << "error: " << in_path << ": cannot be read\n";
    return 1;
  }
  std::vector<std::string> errors;
  const std::string name = std::filesystem::path(in_path).filename().string();
  const std::optional<std::string> output = vz::ConvertPicture(
      command == "bin" ? vz::PictureForm::kSource : vz::PictureForm::kBin, name, input, errors);
  if (!output) {
    for (const std::string& e : errors) std::cerr << "error: " << e << "\n";
    return 1;
  }
  if (!WriteAll(out_path, *output)) {
    std::cerr << "error: " << out_path << ": cannot be written\n";
    return 1;
  }
  return 0;
}
