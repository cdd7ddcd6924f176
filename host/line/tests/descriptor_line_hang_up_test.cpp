// A caller's hang-up behind input still queued on the line, seen without reading the input; what
// the kernel still holds for the caller, on each kind of line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "host/line/descriptor_line.h"

namespace vz {
namespace {

// A line with `kind` between the door's descriptors and the caller's.
struct TestLine {
  LineKind kind = LineKind::kSocket;
  // The same descriptor twice for a socket or a terminal; two for a pipe line, as each pipe runs
  // one way.
  int door_in = -1;
  int door_out = -1;
  int caller_in = -1;  // what the caller writes to
  std::function<void()> hang_up;
};

TEST(DescriptorLineHangUpTest, AHangUpBehindQueuedInputIsSeenWithoutReadingIt) {
  int pair[2] = {-1, -1}, shut[2] = {-1, -1}, to_door[2] = {-1, -1}, from_door[2] = {-1, -1};
  int master = -1, slave = -1;
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, shut), 0);
  ASSERT_EQ(::pipe(to_door), 0);
  ASSERT_EQ(::pipe(from_door), 0);
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  // The socket shut for writing is the half-closed case: the caller's descriptor stays open and
  // could still read, yet the line must count as hung up.
  const struct {
    const char* name;
    TestLine line;
  } cases[] = {
      {"a socket closed",
       {LineKind::kSocket, pair[0], pair[0], pair[1], [&] { ::close(pair[1]); }}},
      {"a socket shut for writing",
       {LineKind::kSocket, shut[0], shut[0], shut[1], [&] { ::shutdown(shut[1], SHUT_WR); }}},
      {"a pipe's writer closed",
       {LineKind::kPipe, to_door[0], from_door[1], to_door[1], [&] { ::close(to_door[1]); }}},
      {"a pty's master closed",
       {LineKind::kTerminal, slave, slave, master, [&] { ::close(master); }}},
  };
  for (const auto& c : cases) {
    // Made anew for each case and gone at the end of the pass, so it is done with the descriptors
    // before they are closed below.
    DescriptorLine line(c.line.door_in, c.line.door_out, c.line.kind);
    const std::string paste(1000, 'x');
    // 1000 bytes fit in the kernel's buffer on each kind of line, so this blocking write returns
    // whole with nobody reading.
    ASSERT_EQ(::write(c.line.caller_in, paste.data(), paste.size()),
              static_cast<ssize_t>(paste.size()))
        << c.name;
    line.LookForHangUp();
    EXPECT_FALSE(line.hung_up()) << c.name << ": input alone is no hang-up";
    // The paste is still queued, so a read would return its bytes before any end of file; only a
    // look at the line's state can tell now.
    c.line.hang_up();
    line.LookForHangUp();
    EXPECT_TRUE(line.hung_up()) << c.name;
  }
  // pair[1], to_door[1] and master are left out because hang_up closed them; shut[1] was only shut
  // down and still needs closing.
  for (int fd : {pair[0], shut[0], shut[1], to_door[0], from_door[0], from_door[1], slave}) {
    ::close(fd);
  }
}

TEST(DescriptorLineHangUpTest, TheKernelSaysWhatItHoldsForTheCallerOnASocketAndATerminal) {
  int pair[2] = {-1, -1}, in[2] = {-1, -1}, out[2] = {-1, -1};
  int master = -1, slave = -1;
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  ASSERT_EQ(::pipe(in), 0);
  ASSERT_EQ(::pipe(out), 0);
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  {
    DescriptorLine socket(pair[0], pair[0], LineKind::kSocket);
    EXPECT_EQ(socket.Unsent(), 0u);
    ASSERT_EQ(socket.Write(std::string(5000, 'y')), 5000u);
    // No answer becomes 0 here and fails the next check.
    const std::size_t held = socket.Unsent().value_or(0);
    // At least, not exactly: a UNIX socket counts the kernel's buffer memory, overhead included,
    // so 5000 bytes written can show as more.
    EXPECT_GE(held, 5000u) << "written, not read";
    char buffer[5000];
    ASSERT_EQ(::read(pair[1], buffer, sizeof buffer), 5000);
    // No answer falls back to `held`, which is not less than itself, so it fails too.
    EXPECT_LT(socket.Unsent().value_or(held), held) << "read by the caller";
    DescriptorLine terminal(slave, slave, LineKind::kTerminal);
    // Only that there is an answer is checked, since a pty's count says nothing of what was
    // written.
    EXPECT_TRUE(terminal.Unsent().has_value());
    DescriptorLine pipe(in[0], out[1], LineKind::kPipe);
    EXPECT_FALSE(pipe.Unsent().has_value()) << "a pipe cannot tell";
  }
  for (int fd : {pair[0], pair[1], in[0], in[1], out[0], out[1], master, slave}) ::close(fd);
}

}  // namespace
}  // namespace vz
