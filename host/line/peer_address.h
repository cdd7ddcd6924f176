// Who is at the far end of a caller's socket, for the door's log line.
#pragma once

#include <string>

namespace vz {

// "192.0.2.7 port 51234", "[2001:db8::7] port 51234", "a local socket"; empty when `fd` is not
// a connected socket.
std::string PeerAddress(int fd);

}  // namespace vz
