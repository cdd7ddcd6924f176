// Which issue the program runs, from the directory it runs in: an issue folder (issue.toml and
// the files it names), a built issue (VORTZINE.TAB beside VORTZINE.DAT and the modules), or
// issue 1 as built in, with its files from the directory as DOS reads them.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "issue_folder/issue_tables.h"
#include "shell/command_line.h"

namespace vz {

struct ChosenIssue {
  std::unique_ptr<HeldIssue> held;  // null: issue 1 as built in
  std::string name;  // issue.toml's name, a built issue's VORTZINE.NAM, or the directory's own
  const Issue& issue() const;
};

// Issue 1's directory as found from where the program is: the installed one, or in a build tree
// the build's; the installed one's path when neither is there.
std::filesystem::path IssueOneDirectory();

// Where the issue comes from: the current directory (with --issue, the one it changes into), or
// without --issue, where the current directory holds none of an issue's files, issue 1's
// directory where that is there (a relative key script not found here is then taken from it).
struct StartingIssue {
  std::filesystem::path dir = ".";
  // Where the directory holds some of an issue's files and not all, or issue 1's directory is
  // not there: the line to print once the magazine has ended of itself (after its missing-file
  // message, say), where issue 1 is and how to name an issue.
  std::string after_run;
};
StartingIssue LookForIssue(CommandLine& cl);

// The issue of `dir`. False when it cannot run: `faults` then holds the lines to print, a
// folder's faults as FaultLines gives them (FILE:LINE: message, under `shown`, the directory as
// the user named it) or the one line that says why.
bool ChooseIssue(const std::filesystem::path& dir, std::string_view shown, ChosenIssue& out,
                 std::vector<std::string>& faults);

// --check-issue DIR (or DIR/issue.toml): prints the folder's faults on stderr as FaultLines gives
// them and returns 2, or a one-line summary on stdout and returns 0.
int CheckIssue(const std::string& dir);

// One file of an export written, and a line on standard output that says so ("wrote PATH (N
// bytes)"). False, with `error` set, when it cannot be written.
bool WriteExported(const std::filesystem::path& path, std::string_view bytes, std::string* error);

// --export-issue DIR: the issue as a built issue's files (VORTZINE.DAT, MAGMUSIC.0, MAGMUSIC.1,
// VORTZINE.TAB and its name, `name`, in VORTZINE.NAM) in DIR, made if missing; what a web page
// fetches or a door runs. Each file written is one line on standard output. False, with `error`
// set, when a file is missing or cannot be written.
bool ExportIssue(const Issue& issue, const std::string& name, const std::string& dir,
                 std::string* error);

}  // namespace vz
