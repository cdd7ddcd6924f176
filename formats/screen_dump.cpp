/*
 * Picks the form of a screen file from the ending of its path, builds that form from the frame and
 * passes it on to be written. An ending that is none of the four fails before anything is built or
 * written.
 */
#include "formats/screen_dump.h"

#include "formats/ansi_file.h"
#include "formats/png.h"
#include "host/files/whole_file.h"
#include "machine/raster.h"

namespace vz {

namespace {
// The size test must come first: for a path shorter than the suffix the subtraction would wrap
// round. Case counts, so "A.PNG" does not match ".png".
bool EndsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() &&
         s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}
}  // namespace

bool WriteScreenFile(const std::string& path, const Frame& frame, std::string* error) {
  if (EndsWith(path, ".txt")) return WriteWholeFile(path, FrameAsText(frame), error);
  if (EndsWith(path, ".bin")) return WriteWholeFile(path, FrameAsBin(frame), error);
  if (EndsWith(path, ".png")) return WritePng(path, RasteriseFrame(frame), error);
  if (EndsWith(path, ".ans")) return WriteWholeFile(path, FrameAsAnsi(frame), error);
  if (error) *error = "unknown screen file type for " + path + " (use .txt, .bin, .png or .ans)";
  return false;
}

}  // namespace vz
