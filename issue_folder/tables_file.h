// VORTZINE.TAB: an issue's tables (bars, marquees, sections, credits, pictures) in one file that
// stands beside VORTZINE.DAT and the two modules. With those three it is a built issue: what a
// web page fetches, or a directory any edition runs, without reading an issue folder.
//
// The file: the 16 bytes "VORTZINE TABLES" and 26, a version byte (2), the number of sections,
// then a bar and a marquee for each item (the sections' and Exit's), each section's entries, the
// credits and the seven pictures, every text a little-endian 16-bit length and its code page 437
// bytes (see tables_file.cpp). A file of version 1 has no count: it holds four sections.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "issue_folder/issue_tables.h"

namespace vz {

class FolderFiles;

inline constexpr std::string_view kTablesFileName = "VORTZINE.TAB";
// Beside the tables, the issue's name as one line of UTF-8: what a page or a site calls it.
inline constexpr std::string_view kIssueNameFileName = "VORTZINE.NAM";

// What is wrong with tables, or nothing: every text within the writer's 255 characters, every
// count within what the menus hold, every title inside its box, every picture of its size with
// only drawable cells. The folder's own checks say the same with their lines; a tables file is
// held to them again, since it may have been changed by hand or cut short.
std::optional<std::string> WhatIsWrongWith(const IssueData& data);

std::string TablesFileBytes(const IssueData& data);
// The tables in a file's bytes (version 1 or 2); nothing (with `error` set) for a file that is
// not one, is of another version, is cut short or holds tables WhatIsWrongWith refuses.
std::optional<IssueData> ReadTablesFile(std::string_view bytes, std::string* error);

// The built issue in `dir` (the current directory, where its data files are opened by name),
// read through `host`:
// its tables file, held, and its data files placed where they lead inside `dir`. Nothing when
// there is no tables file; nothing with `error` set to one line, FILE:1: what (FILE in `dir`),
// when it cannot be read or is damaged, or when any of its files leads out of `dir` or into a
// loop of symbolic links.
std::unique_ptr<HeldIssue> LoadTablesFile(const std::filesystem::path& dir, const FolderFiles& host,
                                          std::string* error);

}  // namespace vz
