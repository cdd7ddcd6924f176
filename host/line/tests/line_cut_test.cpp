// A line cut without a word (every packet dropped on a loopback of its own) is found out within
// the two minutes promised: on the real clock, as the kernel's probes keep it.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "host/line/descriptor_line.h"
#include "host/line/tests/tcp_pair.h"

namespace vz {
namespace {

using testing::TcpPair;

// What the child of the cut-line test ends with.
constexpr int kFoundOut = 0;
constexpr int kNoNamespace = 77;
constexpr int kNotFoundOut = 1;

// In a network namespace of its own (so that the drop rule reaches nobody else): a caller on a
// quiet page, nothing sent either way, then every packet dropped. The line reads as hung up
// within two minutes.
int CutLineInANamespace() {
  if (::unshare(CLONE_NEWNET) != 0) return kNoNamespace;
  if (std::system("ip link set lo up >/dev/null 2>&1") != 0) return kNoNamespace;
  TcpPair tcp;
  if (tcp.door < 0) return kNotFoundOut;
  DescriptorLine line(tcp.door, tcp.door, LineKind::kSocket);
  if (std::system("tc qdisc add dev lo root blackhole >/dev/null 2>&1") != 0) {
    return kNoNamespace;
  }
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  char byte = 0;
  while (!line.hung_up() && std::chrono::steady_clock::now() < give_up) {
    line.Read(&byte, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return line.hung_up() ? kFoundOut : kNotFoundOut;
}

TEST(LineKeepAliveWallClock, ALineCutWithoutAWordIsFoundOutWithinTwoMinutes) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(CutLineInANamespace());
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == kNoNamespace) {
    GTEST_SKIP() << "needs a network namespace of its own, ip and tc's blackhole (root)";
  }
  EXPECT_EQ(WEXITSTATUS(status), kFoundOut);
}

}  // namespace
}  // namespace vz
