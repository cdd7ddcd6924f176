// `vortzine --export-pictures DIR`: the built-in pictures as files to share, each as a .BIN of
// raw cells with its SAUCE record (what any ANSI editor that reads BinaryText opens) and as a
// PNG of how the VGA showed it.
#pragma once

#include <string>

#include "display/screen_images.h"

namespace vz {

// The picture's cells followed by its SAUCE record: BinaryText, 80 columns (the rows follow
// from the size), its title, author, group and date, and the font it was drawn for.
std::string PictureAsBin(const ScreenImage& image);

// Writes every picture into `dir` (made if missing) as NAME.BIN and NAME.PNG. False (with
// `error` set) at the first file that cannot be written.
bool ExportPictures(const std::string& dir, std::string* error);

}  // namespace vz
