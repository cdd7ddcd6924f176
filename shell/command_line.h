// The command line: which front end, and what a headless run is given and leaves behind.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/terminal/terminal_cells.h"

namespace vz {

enum class FrontEndKind { kTerminal, kHeadless, kWindow };

struct CommandLine {
  FrontEndKind front_end = FrontEndKind::kTerminal;
  std::string keys_path;                       // --keys SCRIPT
  std::string screen_path;                     // --screen FILE (.txt, .bin, .png)
  std::string report_path;                     // --report FILE
  std::string picture;                         // --picture NAME: show that picture alone, stop
  std::string wav_path;                        // --wav FILE: what would have been heard
  int64_t idle_ms = 1000;                      // --idle-ms N
  int64_t max_ms = -1;                         // --max-ms N
  std::string type_path;                       // --type FILE: show an ANSI file instead of the magazine
  std::string pipe_path;                       // --pipe FILE: the same through the pipe-code writer
  ColourChoice colours = ColourChoice::kAuto;  // --colors=truecolor|256|auto
};

// Parses argv; on a bad command line returns nothing and sets `error` to a one-line message.
std::optional<CommandLine> ParseCommandLine(int argc, const char* const* argv, std::string* error);

}  // namespace vz
