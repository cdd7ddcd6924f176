/*
 * Chooses how a frame is encoded from the end of a path, which is not opened here; the match is
 * case-sensitive, so .PNG is refused.
 */
#include "formats/screen_dump.h"

#include "formats/ansi_file.h"
#include "formats/png.h"
#include "machine/raster.h"

namespace vz {

namespace {
bool EndsWith(const std::string& s, const std::string& suffix) {
  // The length test comes first because a suffix longer than the string would make the subtraction
  // wrap.
  return s.size() >= suffix.size() &&
         s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}
}  // namespace

bool ScreenFileBytes(const std::string& path, const Frame& frame, std::string& bytes,
                     std::string* error) {
  if (EndsWith(path, ".txt")) {
    bytes = FrameAsText(frame);
  } else if (EndsWith(path, ".bin")) {
    bytes = FrameAsBin(frame);
  } else if (EndsWith(path, ".png")) {
    return PngBytes(RasteriseFrame(frame), bytes, error);
  } else if (EndsWith(path, ".ans")) {
    bytes = FrameAsAnsi(frame);
  } else {
    if (error) *error = "unknown screen file type for " + path + " (use .txt, .bin, .png or .ans)";
    return false;
  }
  return true;
}

}  // namespace vz
