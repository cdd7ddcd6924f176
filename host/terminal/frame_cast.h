// Frames recorded as a terminal would be sent them (24-bit colour, by difference), each stamped
// with its emulated time: how a headless run becomes an asciicast recording.
#pragma once

#include <string>

#include "host/terminal/cell_writer.h"

namespace vz {

class CastRecorder;
struct Frame;

class FrameCast {
 public:
  // Starts the recording at 80x25; the recorder must outlive this.
  explicit FrameCast(CastRecorder& recorder);

  void Record(const Frame& frame);
  // Records the screen as it stands at the end (it may have changed since the last retrace) and
  // gives the recording the height it needs.
  void Finish(const Frame& last);

 private:
  CastRecorder& recorder_;
  CellWriter writer_{ColourDepth::kTrueColour};
  TermScreen screen_;
  std::string bytes_;
  int rows_ = 25;  // the most rows shown so far
};

}  // namespace vz
