// Host files read or written in one piece: key scripts, files to show, screens, reports.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vz {

// The largest file read in one piece (a key script, a file to show): 16 MB.
inline constexpr std::size_t kWholeFileLimitBytes = std::size_t{16} << 20;

class DataFiles;

// The whole file into `out`; false when it cannot be opened or read, is no plain file (a
// directory, a pipe, a device: the same rule as the data files) or is larger than the limit.
// A data file `files` places is read at its place, as OpenDataFile opens it.
bool ReadWholeFile(const std::string& path, std::string& out, const DataFiles* files = nullptr);
// The same for a path ResolvePath gave (no symbolic link left in it): a link put in its place
// since is not followed. False with `why` set to the reason ("Permission denied", "not a plain
// file", "larger than 16 MB").
bool ReadResolvedFile(const std::string& path, std::string& out, std::string* why);
// Writes `bytes` as the whole file. Returns false and sets `error` ("cannot write PATH: reason")
// when the file cannot be made or written to the end.
bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string* error);

}  // namespace vz
