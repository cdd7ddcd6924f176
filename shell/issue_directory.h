// Which issue the program runs, from the directory it runs in: an issue folder (issue.toml and
// the files it names), a built issue (VORTZINE.TAB beside VORTZINE.DAT and the modules), or
// issue 1 as built in, with its files from the directory as DOS reads them.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "issue_folder/issue_tables.h"

namespace vz {

struct ChosenIssue {
  std::unique_ptr<HeldIssue> held;  // null: issue 1 as built in
  const Issue& issue() const;
};

// The issue of the current directory. False when it cannot run: `faults` then holds the lines
// to print, a folder's faults as FaultLines gives them (FILE:LINE: message, under `shown`, the
// directory as the user named it) or the one line that says why.
bool ChooseIssue(std::string_view shown, ChosenIssue& out, std::vector<std::string>& faults);

// --check-issue DIR: prints the folder's faults on stderr as FaultLines gives them and returns
// 2, or a one-line summary on stdout and returns 0.
int CheckIssue(const std::string& dir);

// --export-issue DIR: the issue as a built issue's files (VORTZINE.DAT, MAGMUSIC.0, MAGMUSIC.1
// and VORTZINE.TAB) in DIR, made if missing; what a web page fetches or a door runs. False,
// with `error` set, when a file is missing or cannot be written.
bool ExportIssue(const Issue& issue, const std::string& dir, std::string* error);

}  // namespace vz
