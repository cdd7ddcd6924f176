// `vortzine --export-site OUT`: the issue as a static site an archive hosts as it is. Every
// article a page of text, every picture a PNG beside its .BIN and its SAUCE fields, the
// credits, and an index as the menus lay the issue out; readable without script. With the web
// edition's page folder, the live page too, with the issue beside it.
#pragma once

#include <string>

#include "issue_folder/issue_tables.h"

namespace vz {

struct SiteSource {
  std::string name;       // the issue's name, UTF-8 as issue.toml holds it
  std::string issue_dir;  // where the issue was read from: never written into
  std::string page_dir;   // the web edition's page folder, or empty
};

// Writes the site into `out` (made if missing), each file written one line on standard
// output. False, with `error` set, when `out` is one of the inputs, an article or picture
// cannot be made, or a file cannot be written.
bool ExportSite(const Issue& issue, const SiteSource& source, const std::string& out,
                std::string* error);

}  // namespace vz
