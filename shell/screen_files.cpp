/*
 * Builds the bytes of a frame or of the issue's pictures in memory first and writes them to the
 * host only once that has worked.
 */
#include "shell/screen_files.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "display/picture_export.h"
#include "formats/screen_dump.h"
#include "host/files/whole_file.h"

namespace vz {

bool WriteScreenFile(const std::string& path, const Frame& frame, std::string* error) {
  std::string bytes;
  return ScreenFileBytes(path, frame, bytes, error) && WriteWholeFile(path, bytes, error);
}

bool ExportPictures(std::span<const ScreenImage* const> pictures,
                    std::span<const PictureCredits> credits, const std::string& dir,
                    std::string* error) {
  std::vector<ExportedFile> files;
  if (!PictureExportFiles(pictures, credits, files, error)) return false;
  std::error_code ec;
  // A failure is not reported here: if the directory is missing afterwards, the first write below
  // fails and sets `error`.
  std::filesystem::create_directories(dir, ec);
  for (const ExportedFile& file : files) {
    // Files written before the failing one stay in `dir`.
    if (!WriteWholeFile((std::filesystem::path(dir) / file.name).string(), file.bytes, error)) {
      return false;
    }
  }
  return true;
}

}  // namespace vz
