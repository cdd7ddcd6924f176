// assemble_articles OUTPUT SOURCE...: checks the article sources and writes VORTZINE.DAT
// in code page 437 with CR LF line ends. On any fault it names the file and line, writes
// nothing and fails.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/article_sources.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: assemble_articles OUTPUT SOURCE...\n";
    return 2;
  }
  const std::filesystem::path output = argv[1];
  std::vector<std::string> errors;
  std::vector<vz::ArticleSource> sources;
  for (int i = 2; i < argc; ++i) {
    const std::filesystem::path path = argv[i];
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      errors.push_back(path.string() + ": cannot be read");
      continue;
    }
    std::ostringstream text;
    text << in.rdbuf();
    vz::ArticleSource source = vz::ParseArticleSource(path.filename().string(), text.str(), errors);
    // A file without a usable directive has no range to place; its own error says so.
    if (source.first_line > 0) sources.push_back(std::move(source));
  }
  vz::CheckArticleCoverage(sources, errors);
  if (!errors.empty()) {
    for (const std::string& e : errors) std::cerr << "error: " << e << "\n";
    std::filesystem::remove(output);
    return 1;
  }

  const std::string bytes = vz::AssembleArticleFile(sources);
  const std::filesystem::path partial = output.string() + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::cerr << "error: " << partial.string() << ": cannot be written\n";
      return 1;
    }
  }
  std::filesystem::rename(partial, output);
  return 0;
}
