#include "shell/issue_manifest.h"

#include <toml++/toml.h>

#include <array>
#include <cstdio>
#include <filesystem>

#include "formats/sha256.h"
#include "host/files/whole_file.h"
#include "issue_folder/issue_folder.h"
#include "issue_folder/tables_file.h"

namespace vz {

namespace {

// A JSON string: quotes, backslashes and control characters escaped, UTF-8 kept.
std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      std::array<char, 8> escape{};
      std::snprintf(escape.data(), escape.size(), "\\u%04x", static_cast<unsigned>(c));
      out += escape.data();
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// The exported issue was read and checked before it was written, so its issue.toml parses.
std::string IssueName() {
  if (!std::filesystem::is_regular_file("issue.toml")) return "";
  try {
    return std::string(toml::parse_file("issue.toml")["name"].value_or(std::string_view{}));
  } catch (const toml::parse_error&) {
    return "";
  }
}

}  // namespace

std::string IssueManifestText(std::string_view issue_name, const std::vector<ManifestFile>& files) {
  std::string out = "{\n  \"format\": \"vortzine-issue 1\",\n";
  if (!issue_name.empty()) out += "  \"name\": " + Quoted(issue_name) + ",\n";
  out += "  \"files\": [\n";
  for (std::size_t i = 0; i < files.size(); ++i) {
    out += "    {\"name\": " + Quoted(files[i].name) +
           ", \"size\": " + std::to_string(files[i].bytes.size()) + ", \"sha256\": \"" +
           Sha256Hex(files[i].bytes) + "\"}" + (i + 1 < files.size() ? ",\n" : "\n");
  }
  return out + "  ]\n}\n";
}

bool WriteIssueManifest(const std::string& dir, std::string* error) {
  const std::filesystem::path out(dir);
  std::vector<ManifestFile> files;
  for (const std::string_view name :
       {kArticleFileName, kModuleFileNames[0], kModuleFileNames[1], kTablesFileName}) {
    ManifestFile file{std::string(name), {}};
    const std::string path = (out / name).string();
    if (!ReadWholeFile(path, file.bytes)) {
      if (error) *error = "cannot read " + path + " back for the manifest";
      return false;
    }
    files.push_back(std::move(file));
  }
  return WriteWholeFile((out / kIssueManifestName).string(), IssueManifestText(IssueName(), files),
                        error);
}

}  // namespace vz
