// Writing a frame out: rows of UTF-8 glyphs, raw cells, a VGA picture or an ANSI file.
#pragma once

#include <string>

#include "formats/screen_text.h"
#include "machine/frame.h"

namespace vz {

// Writes the frame to `path` in the form its extension names (.txt, .bin, .png, .ans).
// Returns false and sets `error` when the extension is unknown or the file cannot be written.
bool WriteScreenFile(const std::string& path, const Frame& frame, std::string* error);

}  // namespace vz
