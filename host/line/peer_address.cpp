/*
 * Asks the kernel for the peer's address and words it by family, or gives an empty string when
 * getpeername fails.
 */
#include "host/line/peer_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <array>

namespace vz {

std::string PeerAddress(int fd) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return "";
  // Sized for the longer IPv6 text with its closing zero, so IPv4 fits too.
  std::array<char, INET6_ADDRSTRLEN> text{};
  if (address.ss_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(&address);
    ::inet_ntop(AF_INET, &in->sin_addr, text.data(), text.size());
    // The port is in network byte order: without ntohs, 51234 (0xC822) would read as 8904 (0x22C8)
    // on a little-endian machine.
    return std::string(text.data()) + " port " + std::to_string(ntohs(in->sin_port));
  }
  if (address.ss_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&address);
    ::inet_ntop(AF_INET6, &in6->sin6_addr, text.data(), text.size());
    std::string named = "[";  // built by appends: GCC 12 warns falsely on "[" + a string
    named.append(text.data()).append("] port ").append(std::to_string(ntohs(in6->sin6_port)));
    return named;
  }
  return "a local socket";
}

}  // namespace vz
