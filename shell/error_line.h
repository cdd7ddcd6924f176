// The program's one-line messages on standard error: "vortzine: " and the message, with any
// control byte in it (from a path or an option the user gave) shown as an escape.
#pragma once

#include <string_view>

namespace vz {

void PrintErrorLine(std::string_view message);

// Prints the message and gives 2, the exit code of every such failure.
int Failed(std::string_view message);

}  // namespace vz
