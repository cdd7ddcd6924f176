// The pipe-code writer: every text the magazine writes through its own output passes here.
// "|W" and friends select colours; everything reaches the ANSI driver and, when the line is up,
// the remote side.
#pragma once

#include <string_view>

namespace vz {

class PipeWriter {
 public:
  // Writes the text (at most 255 characters) through the writer loop.
  void WritePipe(std::string_view text);
  // The text with a carriage return appended (none when it already holds 255 characters).
  void WritePipeLine(std::string_view text);
};

}  // namespace vz
