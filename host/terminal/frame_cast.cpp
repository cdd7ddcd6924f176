/*
 * Resolves frames to 24-bit cells and records the bytes by which each differs from the one before,
 * so their order matters.
 */
#include "host/terminal/frame_cast.h"

#include <algorithm>
#include <ctime>

#include "formats/cast_recorder.h"
#include "machine/frame.h"

namespace vz {

FrameCast::FrameCast(CastRecorder& recorder) : recorder_(recorder) {
  recorder_.Start(CastHeader{kColumns, 25, std::time(nullptr)});
}

void FrameCast::Record(const Frame& frame) {
  rows_ = std::max(rows_, frame.rows);
  ResolveFrame(frame, ColourDepth::kTrueColour, screen_);
  // Render appends, so the last frame's bytes must go first.
  bytes_.clear();
  writer_.Render(screen_, bytes_);
  recorder_.Output(frame.time_ns, bytes_);
}

void FrameCast::Finish(const Frame& last) {
  Record(last);
  recorder_.SetHeight(rows_);
}

}  // namespace vz
