// Opening the magazine's data files the way DOS would: by bare name, from the current directory.
#pragma once

namespace vz {

// Whether a file of that name can be opened for reading. A directory cannot, as under DOS.
bool CanOpenForReading(const char* name);

}  // namespace vz
