#include "shell/issue_directory.h"

#include <algorithm>
#include <array>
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

// Where issue 1's directory is from the program's own folder, as the build and the installation
// lay them out (shell/ and packaging/ CMakeLists.txt).
#if !defined(VORTZINE_INSTALLED_ISSUE) || !defined(VORTZINE_BUILT_ISSUE)
#error "the build names where issue 1's directory is from the program"
#endif

namespace vz {

namespace {

namespace fs = std::filesystem;

// Issue 1's data files, which the built-in issue reads where it runs.
constexpr std::array<std::string_view, 3> kIssueOneFiles = {kArticleFileName, kModuleFileNames[0],
                                                            kModuleFileNames[1]};

// How much of an issue a directory holds: a folder's issue.toml or a built issue's tables (which
// the issue itself then checks), or of issue 1's three data files all, some or none. A name
// counts when anything is there under it, a dangling link too, as DOS would try to open it.
enum class IssueFilesHeld { kNone, kSome, kAll };

IssueFilesHeld IssueFilesIn(const fs::path& dir) {
  const auto there = [&](std::string_view name) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(dir / name, ec));
  };
  if (there(kIssueToml) || there(kTablesFileName)) return IssueFilesHeld::kAll;
  const auto held = std::count_if(kIssueOneFiles.begin(), kIssueOneFiles.end(), there);
  if (held == 0) return IssueFilesHeld::kNone;
  return held == std::ssize(kIssueOneFiles) ? IssueFilesHeld::kAll : IssueFilesHeld::kSome;
}

// A built issue's name: the first line of its name file, where it has one that reads.
std::string BuiltIssueName(const fs::path& dir, const std::string& otherwise) {
  std::string bytes;
  std::string why;
  const ResolvedPath place = HostFolderFiles{}.ResolvePath(dir / kIssueNameFileName);
  if (place.error || !ReadResolvedFile(place.path.string(), bytes, &why)) return otherwise;
  std::string name = bytes.substr(0, std::min(bytes.find('\n'), std::size_t{200}));
  return name.empty() ? otherwise : name;
}

bool IsDirectory(const fs::path& dir) {
  std::error_code ec;
  return fs::is_directory(dir, ec);
}

}  // namespace

fs::path IssueOneDirectory() {
  std::error_code ec;
  const fs::path program_dir = fs::read_symlink("/proc/self/exe", ec).parent_path();
  const fs::path installed = (program_dir / VORTZINE_INSTALLED_ISSUE).lexically_normal();
  if (IsDirectory(installed)) return installed;
  const fs::path built = (program_dir / VORTZINE_BUILT_ISSUE).lexically_normal();
  return IsDirectory(built) ? built : installed;
}

StartingIssue LookForIssue(CommandLine& cl) {
  StartingIssue start;
  if (!cl.issue_dir.empty()) return start;
  const IssueFilesHeld here = IssueFilesIn(".");
  if (here == IssueFilesHeld::kAll) return start;
  const fs::path issue_one = IssueOneDirectory();
  if (!IsDirectory(issue_one)) {
    start.after_run =
        "no issue here, and issue 1 is not in " + issue_one.string() + ": vortzine --issue DIR";
  } else if (here == IssueFilesHeld::kNone) {
    start.dir = issue_one;
    cl.keys_path = KeyScriptFrom(cl.keys_path, issue_one.string());
  } else {
    start.after_run =
        "no whole issue here; issue 1 is in " + issue_one.string() + ": vortzine --issue DIR";
  }
  return start;
}

const Issue& ChosenIssue::issue() const {
  return held ? held->issue() : BuiltInIssue();
}

bool ChooseIssue(const fs::path& dir, std::string_view shown, ChosenIssue& out,
                 std::vector<std::string>& faults) {
  const HostFolderFiles host;
  std::error_code ec;
  out.name = fs::absolute(dir, ec).lexically_normal().filename().string();
  if (IsIssueFolder(dir)) {
    IssueFolder folder = ReadIssueFolder(dir, host, XmpModuleCheck{});
    if (!folder.faults.empty()) {
      faults = FaultLines(shown, folder.faults);
      return false;
    }
    out.name = folder.name;
    out.held = HoldIssue(std::move(folder));
    return true;
  }
  std::string error;
  out.held = LoadTablesFile(dir, host, &error);
  if (!error.empty()) {
    faults.push_back(FaultShown(shown, error));
    return false;
  }
  if (out.held) out.name = BuiltIssueName(dir, out.name);
  if (out.held || dir == ".") return true;
  // Issue 1 as built in, its files read from its own directory.
  DataFiles files;
  for (std::string_view name : kIssueOneFiles) {
    const ResolvedPath place = host.ResolvePath(dir / name);
    files.Place(std::string(name), (place.error ? dir / name : place.path).string());
  }
  out.held = std::make_unique<HeldIssue>(DataOf(BuiltInIssue()), std::move(files));
  return true;
}

int CheckIssue(const std::string& named) {
  const std::string dir = IssueFolderNamed(named);
  const IssueFolder folder = ReadIssueFolder(dir, HostFolderFiles{}, XmpModuleCheck{});
  for (const std::string& line : FaultLines(dir, folder.faults)) {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
  if (!folder.faults.empty()) return kExitBadInput;
  const std::string summary = PrintableText(dir + ": " + IssueSummary(folder));
  std::printf("%s\n", summary.c_str());
  return std::fflush(stdout) == 0 ? kExitNormal : kExitBadInput;
}

bool WriteExported(const fs::path& path, std::string_view bytes, std::string* error) {
  if (!WriteWholeFile(path.string(), bytes, error)) return false;
  const std::string line =
      PrintableText("wrote " + path.string() + " (" + std::to_string(bytes.size()) + " bytes)");
  if (std::printf("%s\n", line.c_str()) < 0 || std::fflush(stdout) != 0) {
    if (error) *error = "write error";
    return false;
  }
  return true;
}

bool ExportIssue(const Issue& issue, const std::string& issue_name, const std::string& dir,
                 std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const std::filesystem::path out(dir);
  std::vector<std::string_view> names(kModuleFileNames.begin(), kModuleFileNames.end());
  names.insert(names.begin(), kArticleFileName);
  // The manifest lists the files as they were written, with the name VORTZINE.NAM holds.
  std::vector<ManifestFile> listed;
  for (std::string_view name : names) {
    std::string bytes;
    if (const std::string* held = issue.files ? issue.files->Held(name) : nullptr) {
      bytes = *held;
    } else if (!ReadWholeFile(std::string(name), bytes, issue.files)) {
      if (error) *error = "cannot export the issue: there is no " + std::string(name) + " here";
      return false;
    }
    if (!WriteExported(out / name, bytes, error)) return false;
    listed.push_back(ManifestFile{std::string(name), std::move(bytes)});
  }
  std::string tables = TablesFileBytes(DataOf(issue));
  if (!WriteExported(out / kTablesFileName, tables, error) ||
      !WriteExported(out / kIssueNameFileName, issue_name + "\n", error)) {
    return false;
  }
  listed.push_back(ManifestFile{std::string(kTablesFileName), std::move(tables)});
  return WriteExported(out / kIssueManifestName, IssueManifestText(issue_name, listed), error);
}

}  // namespace vz
