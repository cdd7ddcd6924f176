// A frame on its way to a terminal or a caller that may take it slower than the frames come:
// dropped while the output is still busy with the last one (a later frame brings the latest
// screen), the notice once while the screen is too small, nothing for a frame that looks as the
// last one drawn, else resolved, cut to the screen's rows and written by difference. Never waits.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "host/terminal/cell_writer.h"
#include "host/terminal/screen_fit.h"
#include "host/terminal/terminal_cells.h"
#include "machine/frame.h"

namespace vz {

struct FrameCounts {
  uint64_t frames = 0;          // frames the machine published
  uint64_t frames_drawn = 0;    // frames that produced bytes
  uint64_t frames_skipped = 0;  // frames dropped while the output was still busy
};

// What a frame came to.
enum class Delivered { kNothing, kNotice, kFrame };

class FrameDelivery {
 public:
  // What a front end changes on the resolved screen before it is written (the cursor's shape,
  // a notice of its own), and sets up on the writer.
  using Dress = std::function<void(TermScreen&)>;

  // `fit` and `writer` are the front end's and outlive this; `synchronized_notice`: the notice
  // goes as one synchronized update (a terminal that knows them).
  FrameDelivery(ScreenFit& fit, CellWriter& writer, bool synchronized_notice)
      : fit_(fit), writer_(writer), synchronized_notice_(synchronized_notice) {}

  // Draws the next frame even if it looks as the last one drawn.
  void RedrawNext() { redraw_ = true; }
  // `frame` for an output that is `busy` with the last one still; bytes() is what to send.
  Delivered Deliver(const Frame& frame, bool busy, FrameCounts& counts, const Dress& dress);
  // `frame` written by difference whatever was drawn before (a last screen).
  Delivered Draw(const Frame& frame, FrameCounts& counts, const Dress& dress);
  std::string_view bytes() const { return bytes_; }

 private:
  ScreenFit& fit_;
  CellWriter& writer_;
  bool synchronized_notice_ = false;
  bool redraw_ = true;
  Frame drawn_;  // the last frame drawn, to skip identical ones cheaply
  TermScreen screen_;
  std::string bytes_;
};

}  // namespace vz
