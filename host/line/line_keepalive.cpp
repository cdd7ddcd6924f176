/*
 * Checks the socket's family, then sets five options in one && chain: the first refusal ends it
 * with false, and the options set before it stay set.
 */
#include "host/line/line_keepalive.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace vz {

bool KeepCallerAlive(int fd) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  // A socket pair answers AF_UNIX and stops here with no option touched, as does a descriptor
  // getsockname fails on.
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      (address.ss_family != AF_INET && address.ss_family != AF_INET6)) {
    return false;
  }
  const int on = 1;
  const unsigned timeout = kUnacknowledgedMs;
  return ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) == 0 &&
         ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &kKeepAliveIdleS, sizeof(int)) == 0 &&
         ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &kKeepAliveIntervalS, sizeof(int)) == 0 &&
         ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &kKeepAliveProbes, sizeof(int)) == 0 &&
         ::setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &timeout, sizeof timeout) == 0;
}

}  // namespace vz
