// What `vortzine --help` and `vortzine --version` print.
#pragma once

#include <string>

namespace vz {

std::string HelpText();     // the usage line, one line per option, the exit codes
std::string VersionText();  // name and version, copyright, licence

}  // namespace vz
