/*
 * Deliver makes its checks in a fixed order, busy, too small, alike, and only a frame that passes
 * them all reaches Draw, which leaves its output in bytes_ until the next call.
 */
#include "host/front_end/frame_delivery.h"

#include "machine/raster.h"

namespace vz {

Delivered FrameDelivery::Deliver(const Frame& frame, bool busy, FrameCounts& counts,
                                 const Dress& dress) {
  bytes_.clear();
  if (busy) {
    ++counts.frames_skipped;
    return Delivered::kNothing;
  }
  if (fit_.TooSmall()) {
    if (fit_.NoticeShown()) return Delivered::kNothing;
    bytes_ = fit_.Notice(synchronized_notice_);
    // The notice overwrites cells the writer takes as drawn, so it must forget them, or the next
    // page would be written as a difference from a screen that is gone.
    writer_.Invalidate();
    fit_.SetNoticeShown(true);
    return Delivered::kNotice;
  }
  fit_.SetNoticeShown(false);
  if (!redraw_ && !writer_.Behind() && LooksAlike(frame, drawn_)) return Delivered::kNothing;
  redraw_ = false;
  drawn_ = frame;
  return Draw(frame, counts, dress);
}

Delivered FrameDelivery::Draw(const Frame& frame, FrameCounts& counts, const Dress& dress) {
  bytes_.clear();
  ResolveFrame(frame, writer_.depth(), screen_);
  fit_.Cut(screen_, writer_.depth());  // a tall page shown cut, as the reader chose
  if (dress) dress(screen_);
  writer_.Render(screen_, bytes_);
  if (bytes_.empty()) return Delivered::kNothing;
  ++counts.frames_drawn;
  return Delivered::kFrame;
}

}  // namespace vz
