// The line drivers on real descriptors: a pseudo-terminal, a socket and a pipe stand in for the
// caller's line.
#include "host/line/remote_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "output/tests/caller_end.h"

namespace vz {
namespace {

// The two ends of a line: `ours` for the program, `theirs` for the caller.
struct LineEnds {
  int ours = -1;
  int theirs = -1;
};

LineEnds PseudoTerminal() {
  LineEnds ends;
  termios raw{};
  cfmakeraw(&raw);  // a BBS hands the door a raw line
  if (openpty(&ends.theirs, &ends.ours, nullptr, &raw, nullptr) != 0) return {};
  return ends;
}

LineEnds SocketPair() {
  int fds[2] = {-1, -1};
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return {};
  return {fds[0], fds[1]};
}

LineEnds Pipe() {
  int fds[2] = {-1, -1};
  if (pipe(fds) != 0) return {};
  return {fds[1], fds[0]};
}

using testing::Receive;

TEST(RemoteLine, CarrierUntilTheCallerHangsUp) {
  const struct {
    const char* name;
    LineEnds (*make)();
  } kinds[] = {{"pseudo-terminal", PseudoTerminal}, {"socket", SocketPair}, {"pipe", Pipe}};
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    const LineEnds ends = kind.make();
    ASSERT_GE(ends.ours, 0);
    auto line = OpenRemoteLine("fd:" + std::to_string(ends.ours));
    EXPECT_EQ(line->RequestStatus() & kCarrierDetectBit, kCarrierDetectBit);
    line->Transmit('Z');
    line->Transmit('\n');
    EXPECT_EQ(Receive(ends.theirs, 2), "Z\n");
    close(ends.theirs);
    line->Transmit('Y');  // into a line just hung up: lost quietly (EIO, EPIPE, no SIGPIPE)
    EXPECT_EQ(line->RequestStatus() & kCarrierDetectBit, 0);
    line->Deinitialise();
    EXPECT_LT(fcntl(ends.ours, F_GETFD), 0) << "the line is let go";
  }
}

TEST(RemoteLine, LinesThatCannotBeOpenedHaveNoCarrier) {
  for (const char* setting : {"fd:", "fd:x", "fd:99999", "/nonexistent/ttyS9"}) {
    EXPECT_EQ(OpenRemoteLine(setting)->RequestStatus(), 0) << setting;
  }
}

TEST(RemoteLine, SettingDefaultsToThePort) {
  unsetenv("VORTZINE_REMOTE_LINE");
  EXPECT_EQ(RemoteLineSetting(0), "/dev/ttyS0");
  EXPECT_EQ(RemoteLineSetting(2), "/dev/ttyS2");
  setenv("VORTZINE_REMOTE_LINE", "fd:3", 1);
  EXPECT_EQ(RemoteLineSetting(0), "fd:3");
  unsetenv("VORTZINE_REMOTE_LINE");
}

}  // namespace
}  // namespace vz
