// The files the command line asks for, written to the host: the last screen (`--screen`) and the
// issue's pictures (`--export-pictures`).
#pragma once

#include <span>
#include <string>

#include "display/screen_images.h"
#include "machine/frame.h"

namespace vz {

// Writes the frame to `path` in the form its extension names (.txt, .bin, .png, .ans).
// Returns false and sets `error` when the extension is unknown or the file cannot be written.
bool WriteScreenFile(const std::string& path, const Frame& frame, std::string* error);

// Writes the seven pictures (in the order of kPictureNames, with their credits) into `dir`
// (made if missing) as NAME.BIN and NAME.PNG. False (with `error` set) at the first file that
// cannot be written.
bool ExportPictures(std::span<const ScreenImage* const> pictures,
                    std::span<const PictureCredits> credits, const std::string& dir,
                    std::string* error);

}  // namespace vz
