#include "host/line/descriptor_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "testing/test_files.h"

namespace vz {
namespace {

TEST(DescriptorLineTest, OnlyASocketATerminalOrAPipeIsALine) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  testing::TempDir dir;
  const int file = ::open(dir.File("plain").c_str(), O_CREAT | O_RDWR, 0600);
  const int directory = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  const int null_device = ::open("/dev/null", O_RDWR);
  std::string error;
  EXPECT_EQ(LineKindOf(pair[0], &error), LineKind::kSocket);
  EXPECT_EQ(LineKindOf(slave, &error), LineKind::kTerminal);
  EXPECT_EQ(LineKindOf(pipe_fds[0], &error), LineKind::kPipe);
  const struct {
    int fd;
    const char* why;
  } refused[] = {{file, "a regular file"},
                 {directory, "a directory"},
                 {null_device, "a device that is not a terminal"},
                 {-1, "not open"},
                 {999, "not open"}};
  for (const auto& r : refused) {
    EXPECT_FALSE(LineKindOf(r.fd, &error)) << r.fd;
    EXPECT_EQ(error, r.why);
  }
  for (int fd :
       {pair[0], pair[1], master, slave, pipe_fds[0], pipe_fds[1], file, directory, null_device}) {
    ::close(fd);
  }
}

TEST(DescriptorLineTest, AFullSocketTakesNothingWithoutWaitingAndAHangUpIsSeen) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  const int flags_before = ::fcntl(pair[0], F_GETFL);
  {
    DescriptorLine line(pair[0], pair[0], LineKind::kSocket);
    const std::string chunk(65536, 'x');
    std::size_t taken = 0;
    for (int i = 0; i < 1000; ++i) {
      const std::size_t n = line.Write(chunk);
      if (n == 0) break;
      taken += n;
    }
    EXPECT_GT(taken, 0u);
    EXPECT_EQ(line.Write(chunk), 0u) << "full, and no wait";
    EXPECT_FALSE(line.hung_up());
    char buffer[16];
    EXPECT_EQ(line.Read(buffer, sizeof buffer), 0u) << "nothing has arrived";
    EXPECT_FALSE(line.hung_up());
    ::close(pair[1]);
    EXPECT_EQ(line.Read(buffer, sizeof buffer), 0u);
    EXPECT_TRUE(line.hung_up());
  }
  EXPECT_EQ(::fcntl(pair[0], F_GETFL), flags_before) << "the description as it was";
  ::close(pair[0]);
}

// The door's terminal is raw while the door runs; the remote link's is used as the BBS left it.
// Either way the shared description blocks still, and the modes are as they were after.
TEST(DescriptorLineTest, ATerminalIsRawOnlyWhenAskedAndGivenBackAfter) {
  const struct {
    TerminalModes modes;
    const char* sent;      // what the caller types
    const char* received;  // what the line reads of it
  } cases[] = {
      {TerminalModes::kRaw, "k\r", "k\r"},        // a byte at a time, CR as it is
      {TerminalModes::kAsTheyAre, "k\n", "k\n"},  // a canonical line, once it is whole
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.modes == TerminalModes::kRaw ? "raw" : "as they are");
    int master = -1, slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    termios before{};
    ASSERT_EQ(::tcgetattr(slave, &before), 0);
    ASSERT_TRUE(before.c_lflag & ICANON);
    {
      DescriptorLine line(slave, slave, LineKind::kTerminal, c.modes);
      termios during{};
      ::tcgetattr(slave, &during);
      EXPECT_EQ((during.c_lflag & (ICANON | ECHO | ISIG)) == 0, c.modes == TerminalModes::kRaw);
      ASSERT_EQ(::write(master, c.sent, 2), 2);
      char buffer[8] = {};
      std::size_t got = 0;
      // The bytes cross the pty in their own time; the deadline is only a guard against a hang.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (got < 2 && std::chrono::steady_clock::now() < deadline) {
        got += line.Read(buffer + got, sizeof buffer - got);
        if (got < 2) ::usleep(1000);
      }
      EXPECT_EQ(std::string(buffer, got), c.received);
      EXPECT_EQ(line.Write("drawn"), 5u);
      EXPECT_FALSE(line.hung_up());
    }
    termios after{};
    ::tcgetattr(slave, &after);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(::fcntl(slave, F_GETFL) & O_NONBLOCK, 0) << "the shared description blocks still";
    ::close(master);
    ::close(slave);
  }
}

TEST(DescriptorLineTest, APipeIsGivenBackBlockingAndItsEndIsAHangUp) {
  int in[2], out[2];
  ASSERT_EQ(::pipe(in), 0);
  ASSERT_EQ(::pipe(out), 0);
  {
    DescriptorLine line(in[0], out[1], LineKind::kPipe);
    EXPECT_EQ(line.Write("abc"), 3u);
    char buffer[8];
    EXPECT_EQ(line.Read(buffer, sizeof buffer), 0u);
    EXPECT_FALSE(line.hung_up());
    ::close(in[1]);
    EXPECT_EQ(line.Read(buffer, sizeof buffer), 0u);
    EXPECT_TRUE(line.hung_up());
  }
  EXPECT_EQ(::fcntl(in[0], F_GETFL) & O_NONBLOCK, 0);
  EXPECT_EQ(::fcntl(out[1], F_GETFL) & O_NONBLOCK, 0);
  for (int fd : {in[0], out[0], out[1]}) ::close(fd);
}

// The remote link also takes a file that is no door's line (/dev/null): it takes what is
// written, never hangs up and cannot tell what it holds.
TEST(DescriptorLineTest, AnotherFileTakesEverythingAndNeverHangsUp) {
  const int null_device = ::open("/dev/null", O_RDWR);
  ASSERT_GE(null_device, 0);
  {
    DescriptorLine line(null_device, null_device, LineKind::kOther);
    EXPECT_EQ(line.Write("abc"), 3u);
    line.LookForHangUp();
    EXPECT_FALSE(line.hung_up());
    EXPECT_FALSE(line.Unsent().has_value());
    EXPECT_FALSE(line.TerminalSize().has_value());
  }
  EXPECT_EQ(::fcntl(null_device, F_GETFL) & O_NONBLOCK, 0);
  ::close(null_device);
}

}  // namespace
}  // namespace vz
