// Host files read or written in one piece: key scripts, files to show, screens, reports.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vz {

// The largest file read in one piece (a key script, a file to show): 16 MB.
inline constexpr std::size_t kWholeFileLimitBytes = std::size_t{16} << 20;

// The whole file into `out`; false when it cannot be opened or read, is no plain file (a
// directory, a pipe, a device: the same rule as the data files) or is larger than the limit.
bool ReadWholeFile(const std::string& path, std::string& out);
// Writes `bytes` as the whole file. Returns false and sets `error` ("cannot write PATH") when
// the file cannot be made or written to the end.
bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string* error);

}  // namespace vz
