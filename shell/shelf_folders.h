// The shelf's issues as a directory holds them (`--shelf DIR`): the program's side, which reads
// issue folders.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "shell/shelf.h"

namespace vz {

// The issues in `dir` (folders with issue.toml or VORTZINE.TAB, a link followed only where it
// stays inside `dir`), by folder name; at most kShelfMost. Nothing, with `error` one line, when
// `dir` holds no issue or cannot be read.
std::optional<std::vector<ShelfIssue>> ReadShelf(const std::filesystem::path& dir,
                                                 std::string* error);

}  // namespace vz
