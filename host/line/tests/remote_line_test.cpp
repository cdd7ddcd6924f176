// The line drivers on real descriptors: a pseudo-terminal, a socket and a pipe stand in for the
// caller's line.
#include "host/line/remote_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <optional>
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
    EXPECT_EQ(line->Transmit('Z', -1), Transmitted::kTaken);
    EXPECT_EQ(line->Transmit('\n', -1), Transmitted::kTaken);
    EXPECT_EQ(Receive(ends.theirs, 2), "Z\n");
    close(ends.theirs);
    // Into a line just hung up: lost quietly (EIO, EPIPE, no SIGPIPE).
    EXPECT_EQ(line->Transmit('Y', -1), Transmitted::kLost);
    EXPECT_EQ(line->RequestStatus() & kCarrierDetectBit, 0);
    line->Deinitialise();
    // Let go, the descriptor stays the line's until the line itself goes, after the terminal
    // has been given back: nothing the program opens meanwhile can take its number.
    EXPECT_GE(fcntl(ends.ours, F_GETFD), 0);
    line.reset();
    EXPECT_LT(fcntl(ends.ours, F_GETFD), 0) << "the line is closed with the driver";
  }
}

TEST(RemoteLine, TheTerminalsOwnDescriptorsAreNoLine) {
  // Standard input, output and error are the terminal's when the program runs in one; without
  // a terminal (inetd hands the socket over as them) they may be the line.
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) < 0) continue;  // not open in this test's process
    SCOPED_TRACE(fd);
    auto refused = OpenRemoteLine("fd:" + std::to_string(fd), LineOptions{kStuckCallerMs, true});
    EXPECT_EQ(refused->RequestStatus(), 0);
    refused.reset();
    EXPECT_GE(fcntl(fd, F_GETFD), 0) << "a refused descriptor is left alone";
  }
  const LineEnds ends = SocketPair();
  auto taken = OpenRemoteLine("fd:" + std::to_string(ends.ours), LineOptions{kStuckCallerMs, true});
  EXPECT_EQ(taken->RequestStatus(), kCarrierDetectBit);
  close(ends.theirs);
}

TEST(RemoteLine, LinesThatCannotBeOpenedHaveNoCarrier) {
  for (const char* setting : {"fd:", "fd:x", "fd:99999", "/nonexistent/ttyS9"}) {
    EXPECT_EQ(OpenRemoteLine(setting)->RequestStatus(), 0) << setting;
  }
}

// Remote mode is on when the environment names a line, and off without one.
TEST(RemoteLine, TheEnvironmentNamesTheLine) {
  const struct {
    const char* value;  // or null for unset
    std::optional<std::string> setting;
  } cases[] = {
      {nullptr, std::nullopt}, {"", std::nullopt}, {"fd:3", "fd:3"}, {"/dev/ttyS1", "/dev/ttyS1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "unset");
    if (c.value) {
      setenv("VORTZINE_REMOTE_LINE", c.value, 1);
    } else {
      unsetenv("VORTZINE_REMOTE_LINE");
    }
    EXPECT_EQ(RemoteLineSetting(), c.setting);
  }
  unsetenv("VORTZINE_REMOTE_LINE");
}

}  // namespace
}  // namespace vz
