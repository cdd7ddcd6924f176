// Opening the magazine's data files the way DOS would: by bare name, from the current directory.
#pragma once

#include <memory>

#include "services/dos_files.h"

namespace vz {

// Opens a data file for reading and returns its descriptor, or -1. Only a plain file opens: a
// directory cannot, as under DOS, and neither can a pipe, a device or a socket (a pipe with no
// writer would hold the program in the open, a device such as /dev/zero never ends). A name
// `files` places opens at its path, and a symbolic link put there since does not open.
int OpenDataFile(const char* name, const DataFiles* files = nullptr);

// Whether a file of that name can be opened for reading (as OpenDataFile opens it), or is held.
bool CanOpenForReading(const char* name, const DataFiles* files = nullptr);

// The host's drive: files opened as OpenDataFile opens them, read through stdio.
class HostDosDrive final : public DosDrive {
 public:
  std::unique_ptr<DosFile> OpenForReading(const char* name, const DataFiles* files) override;
};

}  // namespace vz
