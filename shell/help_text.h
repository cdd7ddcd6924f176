// What `vortzine --help` and `vortzine --version` print.
#pragma once

#include <string>

namespace vz {

// The usage line, where the issue is read from (issue 1's directory named), one line per option,
// the exit codes.
std::string HelpText(const std::string& issue_one_dir);
std::string VersionText();  // name and version, copyright, licence

}  // namespace vz
