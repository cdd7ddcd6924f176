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

// Writes one byte, waiting while the line is busy. Returns false when the line is gone.
bool WriteOne(int fd, uint8_t byte, bool socket) {
  for (;;) {
    const ssize_t n = socket ? send(fd, &byte, 1, MSG_NOSIGNAL) : write(fd, &byte, 1);
    if (n == 1) return true;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, -1);
      continue;
    }
    return false;  // EIO after a hang-up, EPIPE from a closed peer
  }
}

// Whether poll reports the far end gone, without reading anything.
bool HungUp(int fd, short extra_events) {
  pollfd p{fd, extra_events, 0};
  if (poll(&p, 1, 0) < 0) return false;
  return (p.revents & (POLLHUP | POLLERR | POLLNVAL | extra_events)) != 0;
}

// A line over a descriptor: a serial device, pseudo-terminal, pipe or file, or a connected
// socket. Carrier detect comes from the modem lines where the device has them; otherwise the
// carrier lasts until the far end hangs up or closes.
class DescriptorLine : public RemoteLineDriver {
 public:
  explicit DescriptorLine(int fd) : fd_(fd) {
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
  }
  ~DescriptorLine() override { Deinitialise(); }

  void Transmit(uint8_t byte) override {
    if (fd_ >= 0 && !lost_ && !WriteOne(fd_, byte, kind_ == Kind::kSocket)) lost_ = true;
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
  void Deinitialise() override {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  enum class Kind { kHangUp, kModemLines, kSocket };
  int fd_ = -1;
  Kind kind_ = Kind::kHangUp;
  bool lost_ = false;
};

}  // namespace

std::string RemoteLineSetting(uint8_t port) {
  const char* line = std::getenv("VORTZINE_REMOTE_LINE");
  if (line != nullptr && *line != '\0') return line;
  return "/dev/ttyS" + std::to_string(port);
}

std::unique_ptr<RemoteLineDriver> RemoteLineFromDescriptor(int fd) {
  return std::make_unique<DescriptorLine>(fd);
}

std::unique_ptr<RemoteLineDriver> OpenRemoteLine(const std::string& setting) {
  constexpr std::string_view kFdPrefix = "fd:";
  if (setting.starts_with(kFdPrefix)) {
    int fd = -1;
    const char* first = setting.data() + kFdPrefix.size();
    const char* last = setting.data() + setting.size();
    auto [end, ec] = std::from_chars(first, last, fd);
    if (ec != std::errc() || end != last || fcntl(fd, F_GETFD) < 0) fd = -1;
    return RemoteLineFromDescriptor(fd);
  }
  // O_NOCTTY: the caller's line must not become the program's controlling terminal.
  return RemoteLineFromDescriptor(open(setting.c_str(), O_RDWR | O_NOCTTY));
}

}  // namespace vz
