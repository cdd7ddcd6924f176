// A frame's shown rows as text or as raw cells, for files, reports and tests.
#pragma once

#include <string>

#include "machine/frame.h"

namespace vz {

// The shown rows as UTF-8 text, one line per row, trailing spaces kept.
std::string FrameAsText(const Frame& frame);
// The shown rows as raw two-byte cells (the .BIN form).
std::string FrameAsBin(const Frame& frame);

}  // namespace vz
