// The serial line driver the remote link calls: the FOSSIL requests a BBS leaves a driver
// running for. The host implements it over the caller's line (host/line/remote_line.h); the
// shell hands the link the line it took at the start.
#pragma once

#include <cstdint>

namespace vz {

inline constexpr uint8_t kCarrierDetectBit = 0x80;  // bit 7 of the status answer

// What became of a byte handed to the line.
enum class Transmitted {
  kTaken,  // the line took it
  kWoken,  // the wait for the line was woken (a signal to handle): not sent, to be tried again
  kLost,   // the line is gone, or the caller took nothing for the stuck time: no carrier now
};

class RemoteLineDriver {
 public:
  virtual ~RemoteLineDriver() = default;
  // Request 01h: sends one byte, waiting until the line takes it, but no longer than the
  // caller may take nothing, and only until `wake_fd` (unless -1) turns readable.
  virtual Transmitted Transmit(uint8_t byte, int wake_fd) = 0;
  // Request 03h: the status byte; bit 7 is carrier detect.
  virtual uint8_t RequestStatus() = 0;
  // Request 05h: lets go of the line (nothing more is sent); its descriptor is closed with the
  // driver.
  virtual void Deinitialise() = 0;
};

}  // namespace vz
