// A TCP caller's line is probed: the options as set on the door's end, a socket pair left alone.
#include "host/line/line_keepalive.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include "host/line/descriptor_line.h"
#include "host/line/tests/tcp_pair.h"

namespace vz {
namespace {

using testing::TcpPair;

// Gives -1 when the kernel refuses the question, a value none of the checks below expects, so a
// failed call cannot pass for a setting.
int IntOption(int fd, int level, int name) {
  int value = -1;
  socklen_t length = sizeof value;
  return ::getsockopt(fd, level, name, &value, &length) == 0 ? value : -1;
}

TEST(LineKeepAlive, ATcpCallersLineIsProbedAndASocketPairLeftAsItIs) {
  TcpPair tcp;
  // The pair's constructor reports failure only by leaving `door` at -1.
  ASSERT_GE(tcp.door, 0);
  { DescriptorLine line(tcp.door, tcp.door, LineKind::kSocket); }
  // The line is already gone: the options were set through it and stay on the socket after it.
  EXPECT_EQ(IntOption(tcp.door, SOL_SOCKET, SO_KEEPALIVE), 1);
  EXPECT_EQ(IntOption(tcp.door, IPPROTO_TCP, TCP_KEEPIDLE), 30);
  EXPECT_EQ(IntOption(tcp.door, IPPROTO_TCP, TCP_KEEPINTVL), 10);
  EXPECT_EQ(IntOption(tcp.door, IPPROTO_TCP, TCP_KEEPCNT), 4);
  // (30 + 10 * 4) * 1000 = 70,000 ms.
  EXPECT_EQ(IntOption(tcp.door, IPPROTO_TCP, TCP_USER_TIMEOUT), 70'000);
  EXPECT_EQ(IntOption(tcp.caller, SOL_SOCKET, SO_KEEPALIVE), 0) << "only the door's end";

  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  EXPECT_FALSE(KeepCallerAlive(pair[0]));
  { DescriptorLine line(pair[0], pair[0], LineKind::kSocket); }
  // Asked again after a whole line has come and gone over the pair, not just the direct call.
  EXPECT_EQ(IntOption(pair[0], SOL_SOCKET, SO_KEEPALIVE), 0);
  ::close(pair[0]);
  ::close(pair[1]);
}

}  // namespace
}  // namespace vz
