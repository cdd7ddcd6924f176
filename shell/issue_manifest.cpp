/*
 * Builds an issue's manifest as JSON by appending strings: names go through the escaping helper,
 * while sizes and hex digests need none.
 */
#include "shell/issue_manifest.h"

#include <array>
#include <cstdio>

#include "formats/sha256.h"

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

}  // namespace

std::string IssueManifestText(std::string_view issue_name, const std::vector<ManifestFile>& files) {
  std::string out = "{\n  \"format\": \"vortzine-issue 1\",\n";
  if (!issue_name.empty()) out += "  \"name\": " + Quoted(issue_name) + ",\n";
  out += "  \"files\": [\n";
  // JSON allows no trailing comma, so the last entry gets only a newline; no files leaves a valid
  // empty array.
  for (std::size_t i = 0; i < files.size(); ++i) {
    out += "    {\"name\": " + Quoted(files[i].name) +
           ", \"size\": " + std::to_string(files[i].bytes.size()) + ", \"sha256\": \"" +
           Sha256Hex(files[i].bytes) + "\"}" + (i + 1 < files.size() ? ",\n" : "\n");
  }
  return out + "  ]\n}\n";
}

}  // namespace vz
