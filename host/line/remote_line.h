// The remote line driver: what the link asks of the serial driver a BBS leaves running.
// Implementations talk to a serial device or pseudo-terminal, or to a connected socket.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/line/caller_wait.h"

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

struct LineOptions {
  int64_t stuck_caller_ms = kStuckCallerMs;
  // The program runs in a terminal on standard input and output: descriptors 0, 1 and 2 are
  // the terminal's and no line (without a terminal, inetd hands the caller over as them).
  bool standard_descriptors_are_the_terminal = false;
};

// Which line the link uses: the environment variable VORTZINE_REMOTE_LINE holds a device path
// (/dev/ttyS1, /dev/pts/7) or fd:N for a descriptor the BBS handed over; without it, port
// `port` is /dev/ttyS<port>.
std::string RemoteLineSetting(uint8_t port);

// Opens the line the setting names. The program takes its line before it opens anything of its
// own, so that fd:N can only be a descriptor it was given. A line that cannot be opened, or a
// descriptor that is not open or is the terminal's, gives a driver without carrier.
std::unique_ptr<RemoteLineDriver> OpenRemoteLine(const std::string& setting,
                                                 LineOptions options = {});

// A driver over a descriptor the caller already holds (taken over: closed with the driver).
std::unique_ptr<RemoteLineDriver> RemoteLineFromDescriptor(int fd, LineOptions options = {});

}  // namespace vz
