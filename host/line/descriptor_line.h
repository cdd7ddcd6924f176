// A caller's line on descriptors, as the door and the remote link are handed it: a socket
// (inetd, systemd, a BBS's telnet handle), a terminal (a pty from sshd, a serial line) or a pipe
// (a BBS that runs doors on standard input and output); the remote link also takes any other
// open file. Read and written without ever waiting; whatever was changed is given back.
#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct termios;

namespace vz {

enum class LineKind {
  kSocket,
  kTerminal,
  kPipe,
  kOther,  // a file or a device that is not a terminal (/dev/null): written as a pipe is
};

// What the descriptor is, when it is open and a socket, a terminal or a pipe; otherwise
// nothing, and `error` says why in a few words ("not open", "a regular file").
std::optional<LineKind> LineKindOf(int fd, std::string* error);

// Whether a terminal line is made raw while the line is ours (the door's) or used as whoever
// handed it over left it (the remote link's: the BBS sets it up).
enum class TerminalModes { kRaw, kAsTheyAre };

class DescriptorLine {
 public:
  // `in_fd` and `out_fd` may be one descriptor (a socket, a serial line). Both must be of
  // `kind`. They stay open: they belong to whoever handed them over.
  DescriptorLine(int in_fd, int out_fd, LineKind kind, TerminalModes modes = TerminalModes::kRaw);
  ~DescriptorLine();
  DescriptorLine(const DescriptorLine&) = delete;
  DescriptorLine& operator=(const DescriptorLine&) = delete;

  // What has arrived, without waiting; empty when nothing has. A caller who hung up (end of
  // file, a reset, a broken line) makes hung_up() true.
  std::size_t Read(char* buffer, std::size_t size);
  // Writes what the line takes now and returns how much that was.
  std::size_t Write(std::string_view bytes);
  bool hung_up() const { return hung_up_; }
  // Looks for a hang-up without reading, so that one behind input still queued is seen at once:
  // the far end closed or reset (POLLRDHUP, POLLHUP, POLLERR). Makes hung_up() true.
  void LookForHangUp();
  // What the kernel holds that the caller has not taken yet: on a socket the bytes the far end
  // has not acknowledged (SIOCOUTQ), on a terminal those not yet gone down the line (TIOCOUTQ; a
  // pty always says none). Nothing on a pipe or another file, which cannot tell.
  std::optional<std::size_t> Unsent() const;

  LineKind kind() const { return kind_; }
  int read_fd() const { return read_fd_; }
  int write_fd() const { return write_fd_; }
  // The terminal's window, for a terminal line that knows it.
  std::optional<std::pair<int, int>> TerminalSize() const;

 private:
  void Broken(int error);

  int in_fd_ = -1;
  int out_fd_ = -1;
  LineKind kind_ = LineKind::kPipe;
  int read_fd_ = -1;  // what is read and written: the handed descriptors, or our own opens
  int write_fd_ = -1;
  bool own_fds_ = false;
  int saved_in_flags_ = -1;  // file flags put back on shared descriptions we made non-blocking
  int saved_out_flags_ = -1;
  std::unique_ptr<termios> saved_modes_;
  bool hung_up_ = false;
};

}  // namespace vz
