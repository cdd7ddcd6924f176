// The web front end: the emulated screen in the page's canvas, the page's keys in.
//
// The program runs on the page's own thread. At each published frame that is ahead of the
// page's clock the front end shows it and gives the browser its turn until the next animation
// frame, so every retrace wait, delay and key wait yields to the page while emulated time keeps
// its 70.087 Hz frames. With a fixed clock (the page's tests) emulated time runs as fast as the
// page allows, yielding now and then, and another front end (the headless one) plays the key
// script and says when the run stops.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/headless/key_feeder.h"
#include "machine/frame.h"
#include "machine/front_end.h"
#include "machine/raster.h"

namespace vz {

class WebFrontEnd : public FrontEnd {
 public:
  // `driver`, for a fixed clock: gets every frame and key request first and alone feeds keys.
  explicit WebFrontEnd(FrontEnd* driver = nullptr);

  void OnFrame(Machine& machine, const Frame& frame) override;
  void OnKeyRequest(Machine& machine) override;
  void OnPlace(const Place& place) override;

  uint64_t frames_seen() const { return frames_seen_; }

  // The run is over: shows the screen it left.
  void ShowLastScreen(const Frame& last);
  // Keeps the last screen up, blinking as the adapter would, until the reader asks for the
  // magazine again.
  void WaitForReadAgain(Frame last);

 private:
  void DeliverPageKeys(Machine& machine);
  // The keys to the place the page's address names play unseen and unpaced; false once the
  // program has taken them all and waits for the reader.
  bool CatchUp(Machine& machine, bool key_request);
  void KeepPace(const Frame& frame);
  void Present(const Frame& frame, bool force);

  FrontEnd* driver_ = nullptr;
  std::optional<KeyScriptFeeder> catch_up_;  // a live page opened at an address
  uint64_t frames_seen_ = 0;
  bool started_ = false;
  double origin_ms_ = 0;      // the page's time at emulated time 0
  double last_yield_ms_ = 0;  // with a fixed clock
  Frame latest_;              // the newest frame published
  Frame shown_;               // the frame on the canvas
  bool shown_any_ = false;
  int shown_lights_ = -1;
  IncrementalRaster raster_;    // what the canvas holds
  std::vector<uint32_t> rgba_;  // the changed scan lines as the canvas takes them
  std::string shown_text_;      // the text of the frame on the canvas, as the page has it
};

}  // namespace vz
