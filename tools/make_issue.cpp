// make_issue: an issue folder made into what the build needs. Every fault of the folder is
// printed as FILE:LINE: message and the step fails, writing nothing.
//
//   make_issue tables DIR MENU_TEXTS.cpp PICTURES.cpp DEPFILE
//       the folder's tables as the program's built-in ones: the menu texts, sections and
//       credits (shell/menu_texts.h), the seven pictures (display/screen_images.h)
//   make_issue publish DIR OUT_DIR DEPFILE
//       a built issue directory: VORTZINE.DAT, MAGMUSIC.0, MAGMUSIC.1 and VORTZINE.TAB
//
// DEPFILE lists every file the folder's issue.toml led to, so the step runs again when any of
// them changes.
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "host/audio/player.h"
#include "host/files/host_folder_files.h"
#include "host/files/whole_file.h"
#include "issue_folder/issue_folder.h"
#include "issue_folder/tables_file.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kPictureFunctions[] = {"IntroPicture",  "MenuBackdrop",  "InfoPicture",
                                             "SlidePicture1", "SlidePicture2", "SlidePicture3",
                                             "ReaderFrame"};

// A C++ string literal of `text`: octal escapes (always three digits, so a digit after one
// stays a digit) for every byte that is not printable ASCII.
std::string Literal(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (b < 32 || b > 126 || c == '?') {  // '?' too: no trigraph can form
      char octal[8];
      std::snprintf(octal, sizeof octal, "\\%03o", b);
      out += octal;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

const char* ActionName(vz::ItemAction action) {
  switch (action) {
    case vz::ItemAction::kSlideshow:
      return "ItemAction::kSlideshow";
    case vz::ItemAction::kInfoPage:
      return "ItemAction::kInfoPage";
    default:
      return "ItemAction::kReadArticle";
  }
}

std::string MenuTextsCpp(const vz::IssueData& data, const fs::path& dir) {
  std::ostringstream out;
  out << "// Made by tools/make_issue from " << (dir / vz::kIssueToml).generic_string()
      << "; do not edit.\n#include \"shell/menu_texts.h\"\n\nnamespace vz {\n\nnamespace {\n";
  const std::size_t sections = data.sections.size();
  out << "static_assert(kBuiltInSections == " << sections << ", \"the built-in issue has "
      << sections << " sections: kBuiltInSections says how many\");\n\n";
  for (std::size_t s = 0; s < sections; ++s) {
    out << "constexpr SectionItem kSection" << s + 1 << "[] = {\n";
    for (const vz::IssueData::Entry& e : data.sections[s]) {
      out << "    {" << int(e.row) << ", " << int(e.column) << ", " << Literal(e.title) << ", "
          << int(e.spaces_before) << ", " << int(e.spaces_after) << ", " << int(e.highlight_after)
          << ", " << ActionName(e.action) << ", " << e.first_line << ", " << e.last_line << "},\n";
    }
    out << "};\n";
  }
  out << "}  // namespace\n\nconst std::array<std::string_view, 2 * (kBuiltInSections + 1) + 1> "
         "MenuTexts = {\n    \"\",\n";
  for (const std::string& bar : data.bars) out << "    " << Literal(bar) << ",\n";
  for (const std::string& marquee : data.marquees) out << "    " << Literal(marquee) << ",\n";
  out << "};\n\nconst std::array<std::string_view, " << data.credits.size()
      << "> CreditLines = {\n";
  for (const std::string& line : data.credits) out << "    " << Literal(line) << ",\n";
  out << "};\n\nstd::span<const SectionItem> SectionItems(int section) {\n  switch (section) {\n";
  for (std::size_t s = 1; s <= sections; ++s) {
    out << "    case " << s << ":\n      return kSection" << s << ";\n";
  }
  out << "    default:\n      return {};\n  }\n}\n\n}  // namespace vz\n";
  return out.str();
}

std::string PicturesCpp(const vz::IssueData& data, const fs::path& dir) {
  std::ostringstream out;
  std::ostringstream credits;
  credits << "\nconst PictureCredits& CreditsOf(const ScreenImage& image) {\n";
  out << "// Made by tools/make_issue from the pictures " << (dir / vz::kIssueToml).generic_string()
      << " names; do not edit.\n#include \"display/screen_images.h\"\n\nnamespace vz {\n";
  for (std::size_t p = 0; p < vz::kIssuePictures; ++p) {
    const vz::IssueData::Picture& picture = data.pictures[p];
    const std::string name = kPictureFunctions[p];
    out << "\nnamespace {\n// " << picture.title << " (" << picture.author << ", " << picture.group
        << ")\nconstexpr uint8_t k" << name << "Cells[" << picture.cells.size() << "] = {";
    for (std::size_t k = 0; k < picture.cells.size(); ++k) {
      out << (k % 20 == 0 ? "\n    " : " ") << int(picture.cells[k]) << ",";
    }
    out << "\n};\nconstexpr ScreenImage k" << name << "{80, " << picture.rows << ", "
        << picture.cells.size() << ", k" << name << "Cells};\nconstexpr PictureCredits k" << name
        << "Credits{" << Literal(vz::kPictureFiles[p]) << ", " << Literal(picture.title) << ", "
        << Literal(picture.author) << ", " << Literal(picture.group) << ", "
        << Literal(picture.date) << "};\n}  // namespace\n\nconst ScreenImage& " << name
        << "() { return k" << name << "; }\n";
    credits << "  if (&image == &k" << name << ") return k" << name << "Credits;\n";
  }
  credits << "  static constexpr PictureCredits kNone{};\n  return kNone;\n}\n";
  out << credits.str() << "\n}  // namespace vz\n";
  return out.str();
}

// The depfile: `target` depends on every file read (spaces escaped as make reads them).
std::string DepFile(const fs::path& target, const std::vector<fs::path>& files) {
  auto escaped = [](const fs::path& path) {
    std::string out;
    for (char c : fs::absolute(path).lexically_normal().string()) {
      if (c == ' ' || c == '#') out += '\\';
      if (c == '$') out += '$';
      out += c;
    }
    return out;
  };
  std::string out = escaped(target) + ":";
  for (const fs::path& file : files) out += " \\\n  " + escaped(file);
  return out + "\n";
}

// Writes each file whole, through a partial file renamed into place.
bool WriteAll(const std::vector<std::pair<fs::path, std::string>>& files) {
  for (const auto& [path, bytes] : files) {
    std::string error;
    const std::string partial = path.string() + ".partial";
    std::error_code ec;
    if (!vz::WriteWholeFile(partial, bytes, &error)) {
      std::fprintf(stderr, "make_issue: %s\n", error.c_str());
      return false;
    }
    fs::rename(partial, path, ec);
    if (ec) {
      std::fprintf(stderr, "make_issue: cannot write %s: %s\n", path.c_str(), ec.message().c_str());
      return false;
    }
  }
  return true;
}

int Usage() {
  std::fprintf(stderr,
               "usage: make_issue tables DIR MENU_TEXTS.cpp PICTURES.cpp DEPFILE\n"
               "       make_issue publish DIR OUT_DIR DEPFILE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const bool tables = args.size() == 5 && args[0] == "tables";
  const bool publish = args.size() == 4 && args[0] == "publish";
  if (!tables && !publish) return Usage();
  const fs::path dir = args[1];
  vz::IssueFolder folder = vz::ReadIssueFolder(dir, vz::HostFolderFiles{}, vz::XmpModuleCheck{});
  if (!folder.faults.empty()) {
    for (const std::string& line : vz::FaultLines(dir.string(), folder.faults)) {
      std::fprintf(stderr, "%s\n", line.c_str());
    }
    return 1;
  }
  std::vector<std::pair<fs::path, std::string>> files;
  fs::path first_output;
  if (tables) {
    files.emplace_back(args[2], MenuTextsCpp(folder.data, dir));
    files.emplace_back(args[3], PicturesCpp(folder.data, dir));
    files.emplace_back(args[4], DepFile(args[2], folder.files_read));
  } else {
    const fs::path out = args[2];
    std::error_code ec;
    fs::create_directories(out, ec);
    files.emplace_back(out / vz::kArticleFileName, folder.articles);
    for (std::size_t m = 0; m < vz::kModuleFileNames.size(); ++m) {
      files.emplace_back(out / vz::kModuleFileNames[m], folder.modules[m]);
    }
    files.emplace_back(out / vz::kTablesFileName, vz::TablesFileBytes(folder.data));
    files.emplace_back(out / vz::kIssueNameFileName, folder.name + "\n");
    files.emplace_back(args[3], DepFile(out / vz::kArticleFileName, folder.files_read));
  }
  return WriteAll(files) ? 0 : 1;
}
