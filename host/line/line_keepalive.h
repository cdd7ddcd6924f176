// TCP keepalive on a caller's socket: a line cut without a word (no FIN, no RST: a dropped
// modem bridge, a router gone) otherwise leaves a door on a quiet page running for ever.
#pragma once

namespace vz {

// The first probe after 30 s of silence costs an idle caller a few bytes a half minute and is
// well inside the idle timeouts of NAT routers; four probes 10 s apart ride out a short loss.
// The line is given up 70 s after the caller last answered, within the two minutes a sysop is
// promised and near the minute a caller who takes nothing gets.
inline constexpr int kKeepAliveIdleS = 30;
inline constexpr int kKeepAliveIntervalS = 10;
inline constexpr int kKeepAliveProbes = 4;
// Data the caller does not acknowledge ends the line after as long (TCP_USER_TIMEOUT), and
// this also bounds the probes: whichever comes first, reads then fail with ETIMEDOUT.
inline constexpr unsigned kUnacknowledgedMs =
    (kKeepAliveIdleS + kKeepAliveIntervalS * kKeepAliveProbes) * 1000u;

// Sets keepalive and the user timeout on `fd` when it is a TCP socket; true when it did. A
// socket of another family (a socket pair) is left as it is.
bool KeepCallerAlive(int fd);

}  // namespace vz
