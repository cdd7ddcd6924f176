#include "host/line/remote_line.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <charconv>
#include <csignal>
#include <cstdlib>

#include "host/line/descriptor_line.h"

namespace vz {

namespace {

// The driver over a descriptor line. Carrier detect comes from the modem lines where the device
// has them; otherwise the carrier lasts until the far end hangs up or closes, or takes nothing
// for the stuck time.
class RemoteLine : public RemoteLineDriver {
 public:
  RemoteLine(int fd, const LineOptions& options) : fd_(fd), watch_(options.stuck_caller_ms) {
    if (fd_ < 0) return;
    const LineKind kind = LineKindOf(fd_, nullptr).value_or(LineKind::kOther);
    // A pipe whose reader went away must end the program with its fatal box, not kill it.
    if (kind == LineKind::kPipe) std::signal(SIGPIPE, SIG_IGN);
    int lines = 0;
    modem_lines_ = kind == LineKind::kTerminal && ioctl(fd_, TIOCMGET, &lines) == 0;
    // The BBS sets the line up; it is used as it was left.
    line_.emplace(fd_, fd_, kind, TerminalModes::kAsTheyAre);
  }
  ~RemoteLine() override {
    line_.reset();  // gives the descriptor's flags back before it is closed
    if (fd_ >= 0) close(fd_);
  }

  Transmitted Transmit(uint8_t byte, int wake_fd) override {
    if (!line_ || lost_ || let_go_) return Transmitted::kLost;
    const char c = static_cast<char>(byte);
    for (;;) {
      if (line_->Write(std::string_view(&c, 1)) == 1) {
        watch_.Took();
        return Transmitted::kTaken;
      }
      if (line_->hung_up()) break;  // EIO after a hang-up, EPIPE from a closed peer
      const LineWait wait = watch_.WaitWritable(line_->write_fd(), wake_fd);
      if (wait == LineWait::kWritable) continue;
      if (wait == LineWait::kWoken) return Transmitted::kWoken;
      break;  // a caller stuck for good, or gone
    }
    lost_ = true;
    return Transmitted::kLost;
  }
  uint8_t RequestStatus() override {
    if (!line_ || lost_) return 0;
    if (modem_lines_) {
      int lines = 0;
      if (ioctl(fd_, TIOCMGET, &lines) != 0) return 0;
      return (lines & TIOCM_CD) != 0 ? kCarrierDetectBit : uint8_t{0};
    }
    line_->LookForHangUp();
    if (line_->hung_up()) lost_ = true;
    return lost_ ? 0 : kCarrierDetectBit;
  }
  // Nothing more goes out; the descriptor stays the line's until the driver goes, after the
  // program has given its terminal back, so that nothing opened meanwhile takes its number.
  void Deinitialise() override { let_go_ = true; }

 private:
  int fd_ = -1;
  bool modem_lines_ = false;
  bool lost_ = false;
  bool let_go_ = false;
  StuckCallerWatch watch_;
  std::optional<DescriptorLine> line_;  // none without a descriptor
};

}  // namespace

std::optional<std::string> RemoteLineSetting() {
  const char* line = std::getenv("VORTZINE_REMOTE_LINE");
  if (line == nullptr || *line == '\0') return std::nullopt;
  return line;
}

std::unique_ptr<RemoteLineDriver> RemoteLineFromDescriptor(int fd, LineOptions options) {
  return std::make_unique<RemoteLine>(fd, options);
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
