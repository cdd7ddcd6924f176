#include "shell/issue_directory.h"

#include <cstdio>
#include <filesystem>

#include "formats/printable_text.h"
#include "host/audio/player.h"
#include "host/files/host_folder_files.h"
#include "host/files/whole_file.h"
#include "issue_folder/issue_folder.h"
#include "issue_folder/tables_file.h"
#include "machine/exit_status.h"
#include "shell/issue_manifest.h"
#include "shell/menu_texts.h"

namespace vz {

const Issue& ChosenIssue::issue() const {
  return held ? held->issue() : BuiltInIssue();
}

bool ChooseIssue(std::string_view shown, ChosenIssue& out, std::vector<std::string>& faults) {
  if (IsIssueFolder(".")) {
    IssueFolder folder = ReadIssueFolder(".", HostFolderFiles{}, XmpModuleCheck{});
    if (!folder.faults.empty()) {
      faults = FaultLines(shown, folder.faults);
      return false;
    }
    out.held = HoldIssue(std::move(folder));
    return true;
  }
  std::string error;
  out.held = LoadTablesFile(".", HostFolderFiles{}, &error);
  if (!error.empty()) {
    faults.push_back(FaultShown(shown, error));
    return false;
  }
  return true;
}

int CheckIssue(const std::string& dir) {
  const IssueFolder folder = ReadIssueFolder(dir, HostFolderFiles{}, XmpModuleCheck{});
  for (const std::string& line : FaultLines(dir, folder.faults)) {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
  if (!folder.faults.empty()) return kExitBadInput;
  const std::string summary = PrintableText(dir + ": " + IssueSummary(folder));
  std::printf("%s\n", summary.c_str());
  return std::fflush(stdout) == 0 ? kExitNormal : kExitBadInput;
}

bool ExportIssue(const Issue& issue, const std::string& dir, std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const std::filesystem::path out(dir);
  std::vector<std::string_view> names(kModuleFileNames.begin(), kModuleFileNames.end());
  names.insert(names.begin(), kArticleFileName);
  for (std::string_view name : names) {
    std::string bytes;
    if (const std::string* held = issue.files ? issue.files->Held(name) : nullptr) {
      bytes = *held;
    } else if (!ReadWholeFile(std::string(name), bytes, issue.files)) {
      if (error) *error = "cannot export the issue: there is no " + std::string(name) + " here";
      return false;
    }
    if (!WriteWholeFile((out / name).string(), bytes, error)) return false;
  }
  if (!WriteWholeFile((out / kTablesFileName).string(), TablesFileBytes(DataOf(issue)), error))
    return false;
  return WriteIssueManifest(dir, error);
}

}  // namespace vz
