// `vortzine --export-pictures DIR`: the pictures as files to share, each as a .BIN of
// raw cells with its SAUCE record (what any ANSI editor that reads BinaryText opens) and as a
// PNG of how the VGA showed it.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "display/screen_images.h"

namespace vz {

// The picture's cells followed by its SAUCE record: BinaryText, 80 columns (the rows follow
// from the size), its title, author, group and date, and the font it was drawn for.
std::string PictureAsBin(const ScreenImage& image, const PictureCredits& credits);
// A built-in picture, with its own credits.
std::string PictureAsBin(const ScreenImage& image);

// One file of the export: its name in the folder and its bytes.
struct ExportedFile {
  std::string name;
  std::string bytes;
};

// The seven pictures (in the order of kPictureNames, with their credits) as NAME.BIN and
// NAME.PNG, in the order they are written: every .BIN, then every .PNG. False (with `error`
// set) when a picture cannot be made. Writing them is the host's (shell/screen_files.h).
bool PictureExportFiles(std::span<const ScreenImage* const> pictures,
                        std::span<const PictureCredits> credits, std::vector<ExportedFile>& files,
                        std::string* error);
// The seven built-in pictures.
bool PictureExportFiles(std::vector<ExportedFile>& files, std::string* error);

}  // namespace vz
