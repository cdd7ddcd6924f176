// Hostile callers of the door, in this process: callers that fill every queue they can reach
// while reading slowly, one that never reads on a line with a large kernel buffer, one that
// pastes megabytes and hangs up. Each must neither grow the door's memory nor keep it alive.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "host/door/door_front_end.h"
#include "machine/clock.h"
#include "shell/menu_texts.h"
#include "shell/run_door.h"
#include "testing/telnet_caller.h"

namespace vz {
namespace {

using namespace std::chrono_literals;
using testing::CallerPlays;
using testing::TelnetCaller;

// How long a door may take to come to what is waited for before it counts as hung: generous
// for a busy machine and a sanitizer's build.
constexpr auto kHangGuard = 30s;
// The stuck time the door is given here, so that a lost caller is lost soon.
constexpr int64_t kShortStuckMs = 300;
// What the door's own queue may come to: one frame (a full 80x25 screen in colours is a few
// kilobytes) and telnet's answers, capped at kTelnetAnswerBytes. A door that queued what a
// hostile caller makes it say would be at megabytes.
constexpr uint64_t kQueueBoundBytes = 64 * 1024;

// The two ends of a caller's line.
struct LineEnds {
  int door = -1;
  int caller = -1;
};

LineEnds SocketPairEnds() {
  int fds[2] = {-1, -1};
  EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
  return {fds[0], fds[1]};
}

// Socket buffer sizes as asked of the kernel (which doubles them); 0 leaves its own.
struct TcpBuffers {
  int door_send_bytes = 0;
  int door_receive_bytes = 0;
  int caller_receive_bytes = 0;
  int caller_send_bytes = 0;
};

void SetBuffer(int fd, int option, int bytes) {
  if (bytes > 0) {
    EXPECT_EQ(::setsockopt(fd, SOL_SOCKET, option, &bytes, sizeof bytes), 0);
  }
}

// A TCP connection on 127.0.0.1, each end's buffers set before the connection is made, so that
// the windows the two ends agree on fit them.
LineEnds TcpEnds(const TcpBuffers& buffers) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  SetBuffer(listener, SO_SNDBUF, buffers.door_send_bytes);
  SetBuffer(listener, SO_RCVBUF, buffers.door_receive_bytes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  EXPECT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(::listen(listener, 1), 0);
  EXPECT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  LineEnds ends;
  ends.caller = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  SetBuffer(ends.caller, SO_RCVBUF, buffers.caller_receive_bytes);
  SetBuffer(ends.caller, SO_SNDBUF, buffers.caller_send_bytes);
  EXPECT_EQ(::connect(ends.caller, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ends.door = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  EXPECT_GE(ends.door, 0);
  ::close(listener);
  return ends;
}

// The caller's part once the greeting is over: the line is the caller's to use as it likes;
// `door_done` says when the door has ended.
using HostilePart = std::function<void(TelnetCaller&, const std::atomic<bool>& door_done)>;

struct HostileRun {
  int exit_code = -1;
  DoorStats stats;
};

// The door for one caller on this thread; the caller on its own: it answers the greeting as an
// ordinary telnet client, then plays its part.
HostileRun RunHostile(LineEnds ends, DoorOptions options, ClockKind clock, HostilePart part) {
  options.in_fd = options.out_fd = ends.door;
  options.kind = LineKind::kSocket;
  options.telnet = true;
  std::atomic<bool> door_done = false;
  std::thread caller_thread([&, fd = ends.caller] {
    TelnetCaller caller(fd, CallerPlays{});
    const auto give_up = std::chrono::steady_clock::now() + kHangGuard;
    while (!FirstFrameCame(caller) && std::chrono::steady_clock::now() < give_up) {
      if (!caller.Pump(10)) break;
    }
    part(caller, door_done);
  });
  HostileRun run;
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(VZ_ISSUE_DIR);
  {
    DoorFrontEnd door(options);
    if (const std::optional<int> code = door.Greet()) {
      run.exit_code = *code;
    } else {
      run.exit_code = RunMagazineForCaller(door, BuiltInIssue(), clock);
    }
    run.stats = door.stats();
  }
  std::filesystem::current_path(before);
  door_done = true;
  ::close(ends.door);
  caller_thread.join();
  return run;
}

std::size_t KernelUnsent(int fd) {
  int unsent = 0;
  return ::ioctl(fd, SIOCOUTQ, &unsent) == 0 ? static_cast<std::size_t>(unsent) : 0;
}

// A caller that sends `piece` over and over, as fast as the line takes it, and reads a quarter
// of what it has sent: far less than a door that answered every piece would send it. It hangs
// up after `total_bytes`, or when the door ends first.
HostilePart Storm(std::string piece, uint64_t total_bytes, uint64_t& sent) {
  return [piece = std::move(piece), total_bytes, &sent](TelnetCaller& caller,
                                                        const std::atomic<bool>& door_done) {
    std::string stream;
    while (stream.size() < 64 * 1024) stream += piece;  // whole pieces: the stream runs on
    char buffer[4096];
    uint64_t read = 0;
    const auto give_up = std::chrono::steady_clock::now() + kHangGuard;
    while (sent < total_bytes && !door_done && std::chrono::steady_clock::now() < give_up) {
      bool moved = false;
      const std::size_t at = sent % stream.size();
      const ssize_t n =
          ::send(caller.fd(), stream.data() + at, stream.size() - at, MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n > 0) {
        sent += static_cast<uint64_t>(n);
        moved = true;
      }
      const uint64_t allowed = sent / 4 > read ? sent / 4 - read : 0;
      if (allowed > 0) {
        const ssize_t got =
            ::recv(caller.fd(), buffer, std::min<uint64_t>(allowed, sizeof buffer), MSG_DONTWAIT);
        if (got == 0) break;  // the door closed the line
        if (got > 0) {
          read += static_cast<uint64_t>(got);
          moved = true;
        }
      }
      if (!moved) {
        // The door reads nothing for now: wait for it, or for its end.
        pollfd p{caller.fd(), POLLOUT, 0};
        ::poll(&p, 1, 2);
      }
    }
    caller.HangUp();
  };
}

// Telnet commands (RFC 854).
constexpr char kIac = '\xff';
constexpr char kWill = '\xfb';
constexpr char kWont = '\xfc';
constexpr char kDo = '\xfd';
constexpr char kDont = '\xfe';
constexpr char kSb = '\xfa';
constexpr char kSe = '\xf0';
constexpr char kEcho = 1;
constexpr char kTerminalType = 24;
constexpr char kWindowSize = 31;

std::string Command(char verb, char option) {
  return {kIac, verb, option};
}

std::string WindowSize(int columns, int rows) {
  return std::string{
             kIac, kSb, kWindowSize, 0, static_cast<char>(columns), 0, static_cast<char>(rows)} +
         std::string{kIac, kSe};
}

// Every queue a caller can fill, filled while it reads slowly: the door's own queue for the
// line stays within its bound (the door reads no more until the caller takes what it was
// answered, or gives the caller up as stuck), and the caller is lost in the end.
TEST(DoorHostileCaller, QueueFillersKeepTheDoorsQueueWithinItsBound) {
  const struct {
    const char* name;
    std::string piece;
  } fillers[] = {
      // Each WONT turns the option off and each WILL on again: DONT, then DO and a request for
      // the terminal's type, for every six bytes.
      {"WILL/WONT TERMINAL-TYPE pairs",
       Command(kWill, kTerminalType) + Command(kWont, kTerminalType)},
      // DONT and DO ECHO: WONT and WILL back, as many bytes as came.
      {"DO/DONT ECHO pairs", Command(kDont, kEcho) + Command(kDo, kEcho)},
      // A window that changes size with every subnegotiation: a whole screen drawn again.
      {"window-size subnegotiations", WindowSize(80, 25) + WindowSize(81, 26)},
      {"a paste of keys", std::string(1024, 'x')},
  };
  for (const auto& filler : fillers) {
    DoorOptions options;
    options.stuck_caller_ms = kShortStuckMs;
    uint64_t sent = 0;
    const HostileRun run = RunHostile(SocketPairEnds(), options, ClockKind::kVirtual,
                                      Storm(filler.piece, 1024 * 1024, sent));
    EXPECT_EQ(run.exit_code, kExitCarrierLost) << filler.name;
    EXPECT_LE(run.stats.queued_bytes_peak, kQueueBoundBytes) << filler.name;
    EXPECT_GT(run.stats.bytes_read, 16u * 1024) << filler.name << ": the door took the storm in";
  }
}

// A caller that answers the greeting and then reads nothing, on a TCP line whose kernel buffer
// would take frames for many minutes: lost once it has taken nothing for the stuck time, while
// every frame still found room in the kernel. What the caller's own kernel holds, TCP counts as
// taken (it is acknowledged), so the caller's receive buffer is kept small.
TEST(DoorHostileCaller, ACallerWhoNeverReadsIsLostWhileTheKernelStillHasRoom) {
  TcpBuffers buffers;
  buffers.door_send_bytes = 4 * 1024 * 1024;
  buffers.caller_receive_bytes = 4096;
  DoorOptions options;
  options.stuck_caller_ms = kShortStuckMs;
  bool door_ended_first = false;
  const HostileRun run =
      RunHostile(TcpEnds(buffers), options, ClockKind::kReal,
                 [&](TelnetCaller&, const std::atomic<bool>& door_done) {
                   const auto give_up = std::chrono::steady_clock::now() + kHangGuard;
                   while (!door_done && std::chrono::steady_clock::now() < give_up) {
                     std::this_thread::sleep_for(5ms);
                   }
                   door_ended_first = door_done;
                 });
  EXPECT_EQ(run.exit_code, kExitCarrierLost);
  EXPECT_TRUE(door_ended_first) << "the door outlived the hang guard";
  EXPECT_EQ(run.stats.frames_skipped, 0u) << "the kernel refused a frame: its buffer was full";
}

// A caller that pastes megabytes and hangs up: the door ends at once with the carrier code,
// without reading the paste through (a frame's kilobyte at a time it would take most of a
// minute).
enum class HangUp {
  kReset,          // the whole paste in the door's kernel, then a reset
  kEndOfFile,      // the whole paste in the door's kernel, then an end of file; it reads on
  kCloseBehindIt,  // closed with the paste still in its own kernel, ahead of the end of file
};

TEST(DoorHostileCaller, ACallerWhoPastesAndHangsUpEndsTheDoorAtOnce) {
  constexpr std::size_t kPasteBytes = 3 * 1024 * 1024;
  const struct {
    const char* name;
    HangUp how;
    int door_receive_bytes;  // room in the door's kernel for the whole paste, or the kernel's own
  } cases[] = {
      {"a reset", HangUp::kReset, 4 * 1024 * 1024},
      {"an end of file", HangUp::kEndOfFile, 4 * 1024 * 1024},
      {"a close behind the paste", HangUp::kCloseBehindIt, 0},
  };
  for (const auto& c : cases) {
    TcpBuffers buffers;
    buffers.door_receive_bytes = c.door_receive_bytes;
    buffers.caller_send_bytes = 4 * 1024 * 1024;
    std::size_t pasted = 0;
    const HostileRun run = RunHostile(
        TcpEnds(buffers), DoorOptions{}, ClockKind::kReal,
        [&](TelnetCaller& caller, const std::atomic<bool>& door_done) {
          const std::string paste(kPasteBytes, 'x');
          const auto give_up = std::chrono::steady_clock::now() + kHangGuard;
          while (pasted < paste.size() && std::chrono::steady_clock::now() < give_up) {
            const ssize_t n = ::send(caller.fd(), paste.data() + pasted, paste.size() - pasted,
                                     MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n > 0) pasted += static_cast<std::size_t>(n);
            if (n <= 0) std::this_thread::sleep_for(1ms);
          }
          char buffer[16384];
          switch (c.how) {
            case HangUp::kReset: {
              while (KernelUnsent(caller.fd()) > 0 && std::chrono::steady_clock::now() < give_up) {
                std::this_thread::sleep_for(1ms);
              }
              const linger abort{1, 0};
              ::setsockopt(caller.fd(), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
              caller.HangUp();
              break;
            }
            case HangUp::kEndOfFile:
              while (KernelUnsent(caller.fd()) > 0 && std::chrono::steady_clock::now() < give_up) {
                std::this_thread::sleep_for(1ms);
              }
              ::shutdown(caller.fd(), SHUT_WR);
              while (!door_done && std::chrono::steady_clock::now() < give_up) {
                if (::recv(caller.fd(), buffer, sizeof buffer, 0) <= 0) break;
              }
              break;
            case HangUp::kCloseBehindIt: {
              // What the door sends is read until its screen has stood still for a while (the
              // menu drawn again for every pasted key looks the same), so that the close is an
              // end of file queued behind the paste, not a reset for bytes left unread.
              std::size_t seen = caller.data().size();
              auto changed = std::chrono::steady_clock::now();
              while (std::chrono::steady_clock::now() - changed < 2s &&
                     std::chrono::steady_clock::now() < give_up && caller.Pump(50)) {
                if (caller.data().size() != seen) {
                  seen = caller.data().size();
                  changed = std::chrono::steady_clock::now();
                }
              }
              caller.HangUp();
              break;
            }
          }
        });
    EXPECT_EQ(pasted, kPasteBytes) << c.name;
    EXPECT_EQ(run.exit_code, kExitCarrierLost) << c.name;
    EXPECT_LT(run.stats.bytes_read, kPasteBytes / 4) << c.name << ": the paste was read through";
  }
}

}  // namespace
}  // namespace vz
