// A frame as a file's bytes: rows of UTF-8 glyphs, raw cells, a VGA picture or an ANSI file.
// Writing them is the host's (shell/screen_files.h).
#pragma once

#include <string>

#include "formats/screen_text.h"
#include "machine/frame.h"

namespace vz {

// The frame in the form the extension of `path` names (.txt, .bin, .png, .ans), into `bytes`.
// Returns false and sets `error` when the extension is unknown or the picture cannot be made.
bool ScreenFileBytes(const std::string& path, const Frame& frame, std::string& bytes,
                     std::string* error);

}  // namespace vz
