// The remote line driver: what the link asks of the serial driver a BBS leaves running.
// Implementations talk to a serial device or pseudo-terminal, or to a connected socket.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vz {

inline constexpr uint8_t kCarrierDetectBit = 0x80;  // bit 7 of the status answer

class RemoteLineDriver {
 public:
  virtual ~RemoteLineDriver() = default;
  // Request 01h: sends one byte, waiting until the line takes it.
  virtual void Transmit(uint8_t byte) = 0;
  // Request 03h: the status byte; bit 7 is carrier detect.
  virtual uint8_t RequestStatus() = 0;
  // Request 05h: lets go of the line.
  virtual void Deinitialise() = 0;
};

// Which line the link uses: the environment variable VORTZINE_REMOTE_LINE holds a device path
// (/dev/ttyS1, /dev/pts/7) or fd:N for a descriptor the BBS handed over; without it, port
// `port` is /dev/ttyS<port>.
std::string RemoteLineSetting(uint8_t port);

// Opens the line the setting names. A line that cannot be opened gives a driver without carrier.
std::unique_ptr<RemoteLineDriver> OpenRemoteLine(const std::string& setting);

// A driver over a descriptor the caller already holds (taken over: closed at Deinitialise).
std::unique_ptr<RemoteLineDriver> RemoteLineFromDescriptor(int fd);

}  // namespace vz
