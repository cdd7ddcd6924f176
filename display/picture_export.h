// `vortzine --export-pictures DIR`: the pictures as files to share, each as a .BIN of
// raw cells with its SAUCE record (what any ANSI editor that reads BinaryText opens) and as a
// PNG of how the VGA showed it.
#pragma once

#include <span>
#include <string>

#include "display/screen_images.h"

namespace vz {

// The picture's cells followed by its SAUCE record: BinaryText, 80 columns (the rows follow
// from the size), its title, author, group and date, and the font it was drawn for.
std::string PictureAsBin(const ScreenImage& image, const PictureCredits& credits);
// A built-in picture, with its own credits.
std::string PictureAsBin(const ScreenImage& image);

// Writes the seven pictures (in the order of kPictureNames, with their credits) into `dir`
// (made if missing) as NAME.BIN and NAME.PNG. False (with `error` set) at the first file that
// cannot be written.
bool ExportPictures(std::span<const ScreenImage* const> pictures,
                    std::span<const PictureCredits> credits, const std::string& dir,
                    std::string* error);
// The seven built-in pictures.
bool ExportPictures(const std::string& dir, std::string* error);

}  // namespace vz
