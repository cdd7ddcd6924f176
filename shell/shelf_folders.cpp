/*
 * Builds the shelf in stages: the directory's entries are gathered and sorted, those standing for
 * an issue folder inside it are kept, and only then is each issue loaded. A problem with the
 * directory or with the number of issues gives no shelf and an error line, while an issue that
 * cannot be read stays in the list with a null `held`.
 */
#include "shell/shelf_folders.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "issue_folder/issue_folder.h"
#include "issue_folder/tables_file.h"
#include "shell/issue_directory.h"

namespace vz {

namespace fs = std::filesystem;

namespace {

// The folder `entry` stands for, followed through links only while it stays inside `inside`.
std::optional<fs::path> FolderInside(const fs::path& entry, const fs::path& inside) {
  std::error_code ec;
  const fs::path resolved = fs::canonical(entry, ec);
  if (ec || !fs::is_directory(resolved, ec)) return std::nullopt;
  // The comparison is of path text alone, so both paths must be canonical. With `inside` as
  // /a/shelf, a link to /a/other gives "../other" and is refused, as is a link to the shelf
  // itself, which gives "."; /a/shelf/one gives "one" and passes.
  const fs::path rel = resolved.lexically_relative(inside);
  if (rel.empty() || *rel.begin() == ".." || rel == ".") return std::nullopt;
  return resolved;
}

bool HoldsAnIssue(const fs::path& dir) {
  std::error_code ec;
  // With the error code overload, a tables file that is missing or cannot be examined counts as
  // false instead of throwing.
  return IsIssueFolder(dir) || fs::is_regular_file(dir / kTablesFileName, ec);
}

}  // namespace

std::optional<std::vector<ShelfIssue>> ReadShelf(const fs::path& dir, std::string* error) {
  std::error_code ec;
  const fs::path inside = fs::canonical(dir, ec);
  if (ec || !fs::is_directory(inside, ec)) {
    *error = dir.string() + ": not a directory that can be read";
    return std::nullopt;
  }
  std::vector<fs::path> entries;
  for (fs::directory_iterator it(inside, ec), end; !ec && it != end; it.increment(ec)) {
    entries.push_back(it->path());
  }
  // A failed step also ends the loop, so this check is what tells a listing cut short from a
  // complete one.
  if (ec) {
    *error = dir.string() + ": " + ec.message();
    return std::nullopt;
  }
  // Directory order is unspecified. Sorting compares text, so "10" comes before "2", and a link is
  // placed by its own name, not its target's.
  std::sort(entries.begin(), entries.end());
  // The issues are counted before any is read: a shelf of thousands is refused at once.
  std::vector<std::pair<fs::path, fs::path>> issues;  // the entry and the folder it stands for
  for (const fs::path& entry : entries) {
    const std::optional<fs::path> folder = FolderInside(entry, inside);
    if (folder && HoldsAnIssue(*folder)) issues.emplace_back(entry, *folder);  // else left unsaid
  }
  if (issues.empty()) {
    *error = dir.string() + " holds no issue (a folder with issue.toml or VORTZINE.TAB)";
    return std::nullopt;
  }
  // A shelf of exactly kShelfMost issues is still accepted.
  if (issues.size() > kShelfMost) {
    *error = dir.string() + " holds " + std::to_string(issues.size()) +
             " issues: a shelf lists at most " + std::to_string(kShelfMost);
    return std::nullopt;
  }
  std::vector<ShelfIssue> shelf;
  for (const auto& [entry, folder] : issues) {
    ChosenIssue chosen;
    std::vector<std::string> faults;
    const bool readable = ChooseIssue(folder, entry.string(), chosen, faults);
    shelf.push_back(ShelfIssue{chosen.name, readable ? std::move(chosen.held) : nullptr});
  }
  return shelf;
}

}  // namespace vz
