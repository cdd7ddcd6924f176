// The remote link's line: the serial line driver (services/serial_line.h) over the caller's
// descriptor line, a serial device or pseudo-terminal, a pipe or a connected socket. Remote
// mode is on when the environment names a line.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/line/caller_wait.h"
#include "services/serial_line.h"

namespace vz {

struct LineOptions {
  int64_t stuck_caller_ms = kStuckCallerMs;
  // The program runs in a terminal on standard input and output: descriptors 0, 1 and 2 are
  // the terminal's and no line (without a terminal, inetd hands the caller over as them).
  bool standard_descriptors_are_the_terminal = false;
};

// The line remote mode mirrors to: the environment variable VORTZINE_REMOTE_LINE holds a device
// path (/dev/ttyS0, /dev/pts/7) or fd:N for a descriptor the BBS handed over. Without it (or
// empty) remote mode is off.
std::optional<std::string> RemoteLineSetting();

// Opens the line the setting names. The program takes its line before it opens anything of its
// own, so that fd:N can only be a descriptor it was given. A line that cannot be opened, or a
// descriptor that is not open or is the terminal's, gives a driver without carrier.
std::unique_ptr<RemoteLineDriver> OpenRemoteLine(const std::string& setting,
                                                 LineOptions options = {});

// A driver over a descriptor the caller already holds (taken over: closed with the driver).
std::unique_ptr<RemoteLineDriver> RemoteLineFromDescriptor(int fd, LineOptions options = {});

}  // namespace vz
