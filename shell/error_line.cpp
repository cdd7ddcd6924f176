/*
 * Joins prefix, escaped message and newline into one string, so a whole line goes out in one
 * fputs.
 */
#include "shell/error_line.h"

#include <cstdio>
#include <string>

#include "formats/printable_text.h"

namespace vz {

void PrintErrorLine(std::string_view message) {
  const std::string line = "vortzine: " + PrintableText(message) + "\n";
  std::fputs(line.c_str(), stderr);
}

int Failed(std::string_view message) {
  PrintErrorLine(message);
  return 2;
}

}  // namespace vz
