#include "formats/screen_dump.h"

#include "formats/ansi_file.h"
#include "formats/cp437.h"
#include "formats/png.h"
#include "host/files/whole_file.h"
#include "machine/raster.h"

namespace vz {

namespace {
bool EndsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() &&
         s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}
}  // namespace

std::string FrameAsText(const Frame& frame) {
  std::string out;
  for (int row = 1; row <= frame.rows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      AppendUtf8(out, Cp437ToUnicode(frame.Char(column, row)));
    }
    out += '\n';
  }
  return out;
}

std::string FrameAsBin(const Frame& frame) {
  return std::string(reinterpret_cast<const char*>(frame.cells.data()),
                     static_cast<std::size_t>(frame.rows * kColumns * 2));
}

bool WriteScreenFile(const std::string& path, const Frame& frame, std::string* error) {
  if (EndsWith(path, ".txt")) return WriteWholeFile(path, FrameAsText(frame), error);
  if (EndsWith(path, ".bin")) return WriteWholeFile(path, FrameAsBin(frame), error);
  if (EndsWith(path, ".png")) return WritePng(path, RasteriseFrame(frame), error);
  if (EndsWith(path, ".ans")) return WriteWholeFile(path, FrameAsAnsi(frame), error);
  if (error) *error = "unknown screen file type for " + path + " (use .txt, .bin, .png or .ans)";
  return false;
}

}  // namespace vz
