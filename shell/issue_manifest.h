// The manifest an exported issue carries beside its files (vortzine-issue.json): the issue's
// name and each file's size and SHA-256. The web page refuses files that do not match it, so
// that a site with one issue's articles and another's tables never mixes the two.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vz {

inline constexpr std::string_view kIssueManifestName = "vortzine-issue.json";

struct ManifestFile {
  std::string name;
  std::string bytes;
};

// The manifest's text: JSON, one file to a line, in the order given.
std::string IssueManifestText(std::string_view issue_name, const std::vector<ManifestFile>& files);

}  // namespace vz
