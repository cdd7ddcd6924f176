/*
 * Failed prints through PrintErrorLine and returns the status, so a caller can report and leave in
 * one return statement.
 */
#include "shell/error_line.h"

#include <cstdio>
#include <string>

#include "formats/printable_text.h"
#include "machine/exit_status.h"

namespace vz {

void PrintErrorLine(std::string_view message) {
  const std::string line = "vortzine: " + PrintableText(message) + "\n";
  std::fputs(line.c_str(), stderr);
}

int Failed(std::string_view message) {
  PrintErrorLine(message);
  return kExitBadInput;
}

}  // namespace vz
