// Host files read or written in one piece: key scripts, files to show, screens, reports.
#pragma once

#include <string>
#include <string_view>

namespace vz {

// The whole file into `out`; false when it cannot be opened.
bool ReadWholeFile(const std::string& path, std::string& out);
// Writes `bytes` as the whole file. Returns false and sets `error` ("cannot write PATH") when
// the file cannot be made or written to the end.
bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string* error);

}  // namespace vz
