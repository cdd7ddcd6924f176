// The command line: which front end, where the issue is, and what a headless run is given and
// leaves behind.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/colour_depth.h"

namespace vz {

enum class FrontEndKind { kTerminal, kHeadless, kWindow, kDoor };

struct CommandLine {
  FrontEndKind front_end = FrontEndKind::kTerminal;
  std::string keys_path;    // --keys SCRIPT
  std::string screen_path;  // --screen FILE (.txt, .bin, .png, .ans)
  std::string report_path;  // --report FILE
  std::string picture;      // --picture NAME: show that picture alone, stop
  std::string wav_path;     // --wav FILE: what was (or would have been) heard
  std::string record_path;  // --record FILE: an asciicast v2 recording
  std::string export_dir;   // --export-pictures DIR: the pictures, then stop
  int64_t idle_ms = 1000;   // --idle-ms N
  int64_t max_ms = -1;      // --max-ms N
  std::string type_path;    // --type FILE: show an ANSI file instead of the magazine
  std::string pipe_path;    // --pipe FILE: the same through the pipe-code writer
  ColourChoice colours = ColourChoice::kAuto;  // --colors[=]truecolor|256|16|auto

  std::string door32_path;  // --door32 PATH: the door, its caller described by a drop file
  std::string shelf_dir;    // --shelf DIR: the door lists the issues in DIR to pick from
  int idle_minutes = 10;    // --idle-minutes N: the door closes after N minutes without a key

  std::string issue_dir;         // --issue DIR: run the issue in DIR (a folder or built files)
  std::string check_issue_dir;   // --check-issue DIR: check an issue folder, and stop
  std::string export_issue_dir;  // --export-issue DIR: the issue as built files, and stop
  std::string export_site_dir;   // --export-site DIR: the issue as a static site, and stop
  std::string page_dir;          // --page-dir DIR: the web edition's page, for --export-site
  std::string convert_from;      // --convert-picture IN OUT: a .BIN into its source or back,
  std::string convert_to;        // and stop
  std::string start_dir;         // where the program was started (EnterIssueDirectory keeps it)
  bool help = false;             // --help: print the usage and stop
  bool version = false;          // --version: print the version and stop
};

// What --idle-minutes takes: 0 for no limit, or up to a day.
inline constexpr int kMostIdleMinutes = 1440;

// Parses argv; on a bad command line returns nothing and sets `error` to a one-line message
// ("unknown option" for a dash, "unexpected argument" for a stray word). --help (or -h) and
// --version end the parsing where they stand, as GNU programs do.
std::optional<CommandLine> ParseCommandLine(int argc, const char* const* argv, std::string* error);

// The folder a path names as an issue: the path itself, or the folder of the issue.toml it names
// ("." for a bare issue.toml).
std::string IssueFolderNamed(const std::string& path);

// A key script named relative to where the program was started: as named, or where it is not
// there but is in `issue_dir`, the issue's own (a tour kept beside its files).
std::string KeyScriptFrom(const std::string& named, const std::string& issue_dir);

// Keeps the directory the program was started in; with --issue, makes the files named on the
// command line absolute (they stay where the user meant them) and changes into the issue
// directory, where the program finds its issue. A key script that is not where the program was
// started is taken from the issue directory, where an issue keeps its tour. On failure returns
// false and sets `error` to a one-line message.
bool EnterIssueDirectory(CommandLine& cl, std::string* error);

// Whether the files the run writes are all different ones (two outputs into one file would cut
// each other), and --convert-picture's output is not its input; if not, sets `error` to a
// one-line message.
bool OutputsApart(const CommandLine& cl, std::string* error);

}  // namespace vz
