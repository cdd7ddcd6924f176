#include "host/line/remote_line.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdlib>

namespace vz {

namespace {

// Whether poll reports the far end gone, without reading anything.
bool HungUp(int fd, short extra_events) {
  pollfd p{fd, extra_events, 0};
  if (poll(&p, 1, 0) < 0) return false;
  return (p.revents & (POLLHUP | POLLERR | POLLNVAL | extra_events)) != 0;
}

// A line over a descriptor: a serial device, pseudo-terminal, pipe or file, or a connected
// socket. Carrier detect comes from the modem lines where the device has them; otherwise the
// carrier lasts until the far end hangs up or closes, or takes nothing for the stuck time.
class DescriptorLine : public RemoteLineDriver {
 public:
  DescriptorLine(int fd, const LineOptions& options) : fd_(fd), watch_(options.stuck_caller_ms) {
    struct stat st {};
    int lines = 0;
    const bool known = fd_ >= 0 && fstat(fd_, &st) == 0;
    if (known && S_ISSOCK(st.st_mode)) {
      kind_ = Kind::kSocket;
    } else if (known && S_ISFIFO(st.st_mode)) {
      // A pipe whose reader went away must end the door with its fatal box, not kill it.
      std::signal(SIGPIPE, SIG_IGN);
    } else if (fd_ >= 0 && ioctl(fd_, TIOCMGET, &lines) == 0) {
      kind_ = Kind::kModemLines;
    }
    // Writes never block: a caller that takes nothing is waited for with the program's signals
    // in view. A socket is asked so on each send; anything else gets non-blocking flags, put
    // back at the end, as the description may be shared with whoever handed it over.
    const int flags = fd_ >= 0 && kind_ != Kind::kSocket ? fcntl(fd_, F_GETFL) : -1;
    if (flags >= 0 && (flags & O_NONBLOCK) == 0 && fcntl(fd_, F_SETFL, flags | O_NONBLOCK) == 0) {
      saved_flags_ = flags;
    }
  }
  ~DescriptorLine() override {
    if (fd_ < 0) return;
    if (saved_flags_ >= 0) fcntl(fd_, F_SETFL, saved_flags_);
    close(fd_);
  }

  Transmitted Transmit(uint8_t byte, int wake_fd) override {
    if (fd_ < 0 || lost_ || let_go_) return Transmitted::kLost;
    for (;;) {
      const ssize_t n = kind_ == Kind::kSocket ? send(fd_, &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT)
                                               : write(fd_, &byte, 1);
      if (n == 1) {
        watch_.Took();
        return Transmitted::kTaken;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        const LineWait wait = watch_.WaitWritable(fd_, wake_fd);
        if (wait == LineWait::kWritable) continue;
        if (wait == LineWait::kWoken) return Transmitted::kWoken;
      }
      lost_ = true;  // EIO after a hang-up, EPIPE from a closed peer, a caller stuck for good
      return Transmitted::kLost;
    }
  }
  uint8_t RequestStatus() override {
    if (fd_ < 0 || lost_) return 0;
    if (kind_ == Kind::kModemLines) {
      int lines = 0;
      if (ioctl(fd_, TIOCMGET, &lines) != 0) return 0;
      return (lines & TIOCM_CD) != 0 ? kCarrierDetectBit : 0;
    }
    // A socket's peer that closed shows as POLLRDHUP; a hung-up terminal as POLLHUP.
    if (HungUp(fd_, kind_ == Kind::kSocket ? POLLRDHUP : 0)) lost_ = true;
    return lost_ ? 0 : kCarrierDetectBit;
  }
  // Nothing more goes out; the descriptor stays the line's until the driver goes, after the
  // program has given its terminal back, so that nothing opened meanwhile takes its number.
  void Deinitialise() override { let_go_ = true; }

 private:
  enum class Kind { kHangUp, kModemLines, kSocket };
  int fd_ = -1;
  Kind kind_ = Kind::kHangUp;
  int saved_flags_ = -1;  // the file flags to put back, when we made the line non-blocking
  bool lost_ = false;
  bool let_go_ = false;
  StuckCallerWatch watch_;
};

}  // namespace

std::string RemoteLineSetting(uint8_t port) {
  const char* line = std::getenv("VORTZINE_REMOTE_LINE");
  if (line != nullptr && *line != '\0') return line;
  return "/dev/ttyS" + std::to_string(port);
}

std::unique_ptr<RemoteLineDriver> RemoteLineFromDescriptor(int fd, LineOptions options) {
  return std::make_unique<DescriptorLine>(fd, options);
}

std::unique_ptr<RemoteLineDriver> OpenRemoteLine(const std::string& setting, LineOptions options) {
  constexpr std::string_view kFdPrefix = "fd:";
  if (setting.starts_with(kFdPrefix)) {
    int fd = -1;
    const char* first = setting.data() + kFdPrefix.size();
    const char* last = setting.data() + setting.size();
    auto [end, ec] = std::from_chars(first, last, fd);
    const bool the_terminals = options.standard_descriptors_are_the_terminal && fd <= 2;
    if (ec != std::errc() || end != last || the_terminals || fcntl(fd, F_GETFD) < 0) fd = -1;
    return RemoteLineFromDescriptor(fd, options);
  }
  // O_NOCTTY: the caller's line must not become the program's controlling terminal.
  return RemoteLineFromDescriptor(open(setting.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC),
                                  options);
}

}  // namespace vz
