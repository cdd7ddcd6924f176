/*
 * Turns pictures into named byte strings in memory, without writing to disk. Each picture takes
 * two paths: its raw cells with a SAUCE trailer become the .BIN, and a text frame built from the
 * same cells is rasterised into the .PNG. The short overloads look up built-in credits and
 * pictures, then call the full ones.
 */
#include "display/picture_export.h"

#include <array>
#include <filesystem>

#include "formats/png.h"
#include "formats/sauce.h"
#include "machine/frame.h"
#include "machine/raster.h"

namespace vz {

namespace {
// The picture on a screen of its own height, in the BIOS palette, with no cursor.
Frame PictureFrame(const ScreenImage& image) {
  Frame frame;
  frame.rows = image.rows;
  // Both heights give 400 scan lines: 25 x 16 or 50 x 8.
  frame.font_height = image.rows > 25 ? 8 : 16;
  frame.cursor_visible = false;
  frame.dac_at_start = DefaultVgaDac();
  std::copy(image.cells, image.cells + image.length, frame.cells.begin());
  return frame;
}
}  // namespace

std::string PictureAsBin(const ScreenImage& image) {
  return PictureAsBin(image, CreditsOf(image));
}

std::string PictureAsBin(const ScreenImage& image, const PictureCredits& credits) {
  SauceRecord sauce;
  sauce.title = credits.title;
  sauce.author = credits.author;
  sauce.group = credits.group;
  sauce.date = credits.date;
  // Counts the cells alone, not the trailer that follows them.
  sauce.file_size = image.length;
  sauce.data_type = kSauceDataTypeBinaryText;
  // BinaryText keeps half the width in the file type, so 80 columns are stored as 40.
  sauce.file_type = static_cast<uint8_t>(image.columns / 2);
  sauce.flags = kSauceFlagsNineDotFont;
  sauce.font = SauceVgaFont(image.rows);
  return std::string(reinterpret_cast<const char*>(image.cells), image.length) +
         SauceTrailer(sauce);
}

bool PictureExportFiles(std::span<const ScreenImage* const> pictures,
                        std::span<const PictureCredits> credits, std::vector<ExportedFile>& files,
                        std::string* error) {
  files.clear();
  // Credits are matched to pictures by index, so there must be at least as many of them.
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    files.push_back({std::string(credits[i].file_name), PictureAsBin(*pictures[i], credits[i])});
  }
  // The pictures as the VGA showed them, once every .BIN is out.
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    ExportedFile png{std::filesystem::path(credits[i].file_name).replace_extension(".PNG").string(),
                     {}};
    // On failure, files still holds every .BIN and the PNGs made before this one.
    if (!PngBytes(RasteriseFrame(PictureFrame(*pictures[i])), png.bytes, error)) return false;
    files.push_back(std::move(png));
  }
  return true;
}

bool PictureExportFiles(std::vector<ExportedFile>& files, std::string* error) {
  std::array<const ScreenImage*, kPictureNames.size()> pictures{};
  std::array<PictureCredits, kPictureNames.size()> credits{};
  for (std::size_t i = 0; i < kPictureNames.size(); ++i) {
    // The result is dereferenced on the next line, so each name in kPictureNames must have a
    // picture.
    pictures[i] = PictureByName(kPictureNames[i]);
    credits[i] = CreditsOf(*pictures[i]);
  }
  return PictureExportFiles(pictures, credits, files, error);
}

}  // namespace vz
