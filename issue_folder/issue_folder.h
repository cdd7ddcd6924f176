// An issue folder: issue.toml (read with toml++) and the files it names, read and checked. It
// comes to an issue's tables, its VORTZINE.DAT and its two modules, or to the faults that keep
// it from running, each as "FILE:LINE: what is wrong and the limit".
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "issue_folder/issue_tables.h"

namespace vz {

class FolderFiles;
class ModuleCheck;

inline constexpr std::string_view kIssueToml = "issue.toml";
inline constexpr std::string_view kArticleFileName = "VORTZINE.DAT";
inline constexpr std::array<std::string_view, 2> kModuleFileNames = {"MAGMUSIC.0", "MAGMUSIC.1"};

struct IssueFolder {
  std::string name;                    // issue.toml's name, or the folder's own
  IssueData data;                      // usable only without faults
  std::string articles;                // the bytes of VORTZINE.DAT
  std::array<std::string, 2> modules;  // MAGMUSIC.0 (the background) and MAGMUSIC.1 (the slides)
  int article_count = 0;               // the article files (not counting fillers)
  int article_lines = 0;               // the lines of VORTZINE.DAT
  // Every fault, its FILE relative to the folder, in the order they were found.
  std::vector<std::string> faults;
  // Every file read, for a build step's list of what it depends on.
  std::vector<std::filesystem::path> files_read;
};

// Whether `dir` holds an issue.toml.
bool IsIssueFolder(const std::filesystem::path& dir);

// Reads and checks the whole folder through `files`, its modules checked by `modules`; every
// fault is found, not only the first.
IssueFolder ReadIssueFolder(const std::filesystem::path& dir, const FolderFiles& files,
                            const ModuleCheck& modules);

// One line on what a folder without faults holds.
std::string IssueSummary(const IssueFolder& folder);

// A fault as it is printed: FILE under the folder as the user named it ("." shows none), any
// control byte shown as an escape.
std::string FaultShown(std::string_view folder_shown, std::string_view fault);

// The lines a folder's faults are printed as: the first kFaultsShown as FaultShown shows them,
// then one that counts the rest, so that a file of a million mistakes prints a screenful.
inline constexpr std::size_t kFaultsShown = 50;
std::vector<std::string> FaultLines(std::string_view folder_shown,
                                    const std::vector<std::string>& faults);

// The issue ready to run: its tables, with VORTZINE.DAT and the modules held in memory.
std::unique_ptr<HeldIssue> HoldIssue(IssueFolder folder);

}  // namespace vz
