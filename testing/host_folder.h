// The host's reading of an issue folder, for tests and fuzzers that read real folders: its files
// (read whole within kWholeFileLimitBytes) and its module check, as the program's shell gives
// them.
#pragma once

#include "host/audio/player.h"
#include "host/files/host_folder_files.h"
#include "host/files/whole_file.h"

namespace vz::testing {

struct HostFolder {
  HostFolderFiles files;
  XmpModuleCheck modules;
};

}  // namespace vz::testing
