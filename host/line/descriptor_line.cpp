/*
 * Moves bytes over descriptors that are given to it and stay the giver's, without waiting. The
 * constructor chooses how by kind: flags on each call for a socket, an open of its own for a
 * terminal, O_NONBLOCK on the given descriptors for the rest. Read, Write and LookForHangUp share
 * hung_up_, which is never cleared once set and turns all three into no-ops. A 0 from Read or
 * Write therefore does not tell a line that is not ready from one that is gone.
 */
#include "host/line/descriptor_line.h"

#include <fcntl.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "host/line/line_keepalive.h"

namespace vz {

std::optional<LineKind> LineKindOf(int fd, std::string* error) {
  const auto fail = [&](const char* why) -> std::optional<LineKind> {
    if (error) *error = why;
    return std::nullopt;
  };
  struct stat st {};
  if (fd < 0 || ::fcntl(fd, F_GETFD) < 0 || ::fstat(fd, &st) != 0) return fail("not open");
  if (S_ISSOCK(st.st_mode)) return LineKind::kSocket;
  if (::isatty(fd) == 1) return LineKind::kTerminal;
  if (S_ISFIFO(st.st_mode)) return LineKind::kPipe;
  if (S_ISREG(st.st_mode)) return fail("a regular file");
  if (S_ISDIR(st.st_mode)) return fail("a directory");
  return fail("a device that is not a terminal");
}

DescriptorLine::DescriptorLine(int in_fd, int out_fd, LineKind kind, TerminalModes modes)
    : in_fd_(in_fd), out_fd_(out_fd), kind_(kind), read_fd_(in_fd), write_fd_(out_fd) {
  switch (kind_) {
    case LineKind::kSocket:
      // Every call says it does not wait: the description stays as it was. A TCP caller is
      // probed, so that a line cut without a word ends too.
      KeepCallerAlive(in_fd_);
      break;
    case LineKind::kTerminal: {
      termios now{};
      if (modes == TerminalModes::kRaw && ::tcgetattr(in_fd_, &now) == 0) {
        saved_modes_ = std::make_unique<termios>(now);
        ::cfmakeraw(&now);
        ::tcsetattr(in_fd_, TCSANOW, &now);
      }
      // Our own opens of the terminal, so that not waiting leaves the shared description alone.
      if (const char* name = ::ttyname(in_fd_)) {
        // O_NOCTTY keeps this open from giving the process a controlling terminal. The one
        // descriptor then serves both ways, and the break skips the flag changes below.
        const int fd = ::open(name, O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0) {
          read_fd_ = write_fd_ = fd;
          own_fds_ = true;
          break;
        }
      }
      // A terminal without a name, or one that cannot be opened again, is handled through its
      // flags like a pipe.
      [[fallthrough]];
    }
    case LineKind::kPipe:
    case LineKind::kOther:
      saved_in_flags_ = ::fcntl(in_fd_, F_GETFL);
      if (saved_in_flags_ >= 0) ::fcntl(in_fd_, F_SETFL, saved_in_flags_ | O_NONBLOCK);
      if (out_fd_ != in_fd_) {
        saved_out_flags_ = ::fcntl(out_fd_, F_GETFL);
        if (saved_out_flags_ >= 0) ::fcntl(out_fd_, F_SETFL, saved_out_flags_ | O_NONBLOCK);
      }
      break;
  }
}

DescriptorLine::~DescriptorLine() {
  // Reading and writing share this descriptor, so one close is enough.
  if (own_fds_) ::close(read_fd_);
  if (saved_in_flags_ >= 0) ::fcntl(in_fd_, F_SETFL, saved_in_flags_);
  if (saved_out_flags_ >= 0) ::fcntl(out_fd_, F_SETFL, saved_out_flags_);
  if (saved_modes_) ::tcsetattr(in_fd_, TCSANOW, saved_modes_.get());
}

void DescriptorLine::Broken(int error) {
  // These three only mean not now, and the call can be tried again; any other error, such as
  // ECONNRESET, ends the line for good.
  if (error != EAGAIN && error != EWOULDBLOCK && error != EINTR) hung_up_ = true;
}

std::size_t DescriptorLine::Read(char* buffer, std::size_t size) {
  if (hung_up_) return 0;
  const ssize_t n = kind_ == LineKind::kSocket ? ::recv(read_fd_, buffer, size, MSG_DONTWAIT)
                                               : ::read(read_fd_, buffer, size);
  if (n > 0) return static_cast<std::size_t>(n);
  // Asked for no bytes, a read may return 0 on a live line too, so that is not taken as the end.
  if (n == 0 && size > 0) {
    hung_up_ = true;  // end of file: the caller is gone
  } else if (n < 0) {
    Broken(errno);
  }
  return 0;
}

std::size_t DescriptorLine::Write(std::string_view bytes) {
  if (hung_up_ || bytes.empty()) return 0;
  // May take only part of the bytes; the count tells the caller where to go on. MSG_NOSIGNAL turns
  // a lost socket into EPIPE, which Broken handles, instead of a SIGPIPE.
  const ssize_t n = kind_ == LineKind::kSocket
                        ? ::send(write_fd_, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL)
                        : ::write(write_fd_, bytes.data(), bytes.size());
  if (n > 0) return static_cast<std::size_t>(n);
  if (n < 0) Broken(errno);
  return 0;
}

void DescriptorLine::LookForHangUp() {
  if (hung_up_) return;
  // POLLRDHUP is reported only when asked for, unlike POLLHUP, POLLERR and POLLNVAL.
  pollfd p{read_fd_, POLLIN | POLLRDHUP, 0};
  if (::poll(&p, 1, 0) == 1 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0) {
    hung_up_ = true;
  }
}

// On a TCP socket the count includes bytes sent but not yet acknowledged. No value means that the
// amount is unknown, which is not the same as 0.
std::optional<std::size_t> DescriptorLine::Unsent() const {
  if (kind_ == LineKind::kPipe || kind_ == LineKind::kOther) return std::nullopt;
  int unsent = 0;
  if (::ioctl(write_fd_, kind_ == LineKind::kSocket ? SIOCOUTQ : TIOCOUTQ, &unsent) != 0 ||
      unsent < 0) {
    return std::nullopt;
  }
  return static_cast<std::size_t>(unsent);
}

std::optional<std::pair<int, int>> DescriptorLine::TerminalSize() const {
  if (kind_ != LineKind::kTerminal) return std::nullopt;
  winsize ws{};
  // A terminal that was never told its size reports zeros, taken here as unknown.
  if (::ioctl(in_fd_, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) {
    return std::nullopt;
  }
  return std::pair<int, int>{ws.ws_col, ws.ws_row};
}

}  // namespace vz
