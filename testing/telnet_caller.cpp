/*
 * Plays the calling end of a telnet line over a TCP socket, with libtelnet turning bytes into
 * events. Pump reads the socket into raw_ and feeds libtelnet, which calls back through OnEvent
 * into Handle; there plain data gathers in data_ and outgoing bytes go to Write. Once the socket
 * is drained, Answer searches data_ for terminal questions and replies through Type. Nothing is
 * read or answered between calls to Pump, so a test has to keep calling it.
 */
#include "testing/telnet_caller.h"

#include <arpa/inet.h>
#include <libtelnet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace vz::testing {

namespace {
// Each entry names an option, what this end does with it and what it lets the door do: for ECHO,
// the door may echo and the caller won't. The -1 entry ends the table.
constexpr telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},  {TELNET_TELOPT_ECHO, TELNET_WONT, TELNET_DO},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},     {TELNET_TELOPT_NAWS, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_TTYPE, TELNET_WILL, TELNET_DONT}, {-1, 0, 0},
};
// A caller whose client keeps its window size to itself.
constexpr telnet_telopt_t kOptionsWithoutSize[] = {
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_ECHO, TELNET_WONT, TELNET_DO},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_TTYPE, TELNET_WILL, TELNET_DONT},
    {-1, 0, 0},
};
constexpr std::string_view kPositionQuestion = "\x1b[6n";
constexpr std::string_view kModeQuestion = "\x1b[?33$p";
}  // namespace

// The choice of option table reads plays_, so plays_ must stay declared before telnet_ in the
// class.
TelnetCaller::TelnetCaller(int fd, CallerPlays plays)
    : fd_(fd),
      plays_(std::move(plays)),
      telnet_(telnet_init(plays_.columns > 0 ? kOptions : kOptionsWithoutSize, &OnEvent, 0, this)) {
}

TelnetCaller::~TelnetCaller() {
  telnet_free(telnet_);
  if (fd_ >= 0) ::close(fd_);
}

// Binding to port 0 lets the system pick a free port, which getsockname then reads back. The
// socket is closed again so that the listener can bind that number.
int TelnetCaller::FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  const bool bound = fd >= 0 &&
                     ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                     ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
  if (fd >= 0) ::close(fd);
  return bound ? ntohs(address.sin_port) : 0;
}

std::unique_ptr<TelnetCaller> TelnetCaller::Connect(int port, CallerPlays plays, int timeout_ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < until) {
    // Each try takes a new socket, since POSIX leaves a socket's state unspecified after a failed
    // connect.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      return std::make_unique<TelnetCaller>(fd, std::move(plays));
    }
    ::close(fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return nullptr;
}

bool TelnetCaller::Pump(int timeout_ms) {
  if (closed_) return false;
  pollfd p{fd_, POLLIN, 0};
  // A timeout also returns true: the result tells that the line is open, not that data came.
  if (::poll(&p, 1, timeout_ms) <= 0) return true;
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
      closed_ = true;
      break;
    }
    // Drained for now (EAGAIN) or interrupted; whatever is left waits for the next Pump.
    if (n < 0) break;
    raw_.append(buffer, static_cast<std::size_t>(n));
    telnet_recv(telnet_, buffer, static_cast<std::size_t>(n));
  }
  Answer();
  return !closed_;
}

void TelnetCaller::Answer() {
  for (;;) {
    const std::size_t position = data_.find(kPositionQuestion, scanned_);
    const std::size_t mode = data_.find(kModeQuestion, scanned_);
    if (position == std::string::npos && mode == std::string::npos) break;
    // npos is the largest size_t, so a question that was not found never counts as the earlier
    // one.
    if (mode < position) {
      if (plays_.ice) Type("\x1b[?33;1$y");
      scanned_ = mode + kModeQuestion.size();
      continue;
    }
    // Moved on even when no answer is given, so the same question is not met again.
    scanned_ = position + kPositionQuestion.size();
    if (!plays_.answers) continue;
    const int asked = positions_asked_++;
    if (asked == 0) {
      // After a two-byte character written at column 1, the cursor is at column 2 if it was taken
      // as UTF-8, at column 3 if as two characters.
      Type(plays_.utf8 ? "\x1b[1;2R" : "\x1b[1;3R");
    } else if (asked == 1) {
      Type(plays_.wraps_at_once ? "\x1b[2;1R" : "\x1b[1;80R");
    } else {
      Type("\x1b[1;1R");
    }
  }
  // Keep the tail that may be the start of a question cut by the read.
  if (data_.size() > scanned_ + 8) scanned_ = data_.size() - 8;
}

void TelnetCaller::Type(std::string_view keys) {
  telnet_send(telnet_, keys.data(), keys.size());
}

void TelnetCaller::Command(unsigned char command) {
  telnet_iac(telnet_, command);
}

// Before the door agrees to NAWS the size is only stored; Handle sends it when the DO arrives.
void TelnetCaller::Resize(int columns, int rows) {
  plays_.columns = columns;
  plays_.rows = rows;
  if (naws_agreed_) TellSize();
}

void TelnetCaller::HangUp() {
  if (fd_ >= 0) ::close(fd_);
  // With -1 here, the destructor does not close the descriptor again and Write sends nothing.
  fd_ = -1;
  closed_ = true;
}

void TelnetCaller::TellSize() {
  // Two 16-bit numbers, high byte first: 80 columns go as 0, 80 and 300 as 1, 44.
  const unsigned char size[4] = {
      static_cast<unsigned char>(plays_.columns >> 8), static_cast<unsigned char>(plays_.columns),
      static_cast<unsigned char>(plays_.rows >> 8), static_cast<unsigned char>(plays_.rows)};
  telnet_subnegotiation(telnet_, TELNET_TELOPT_NAWS, reinterpret_cast<const char*>(size), 4);
}

void TelnetCaller::Write(const char* bytes, std::size_t size) {
  while (size > 0 && fd_ >= 0) {
    // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a closed
    // line into an error instead of a SIGPIPE that would end the test.
    const ssize_t n = ::send(fd_, bytes, size, MSG_NOSIGNAL);
    if (n <= 0) return;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
}

void TelnetCaller::OnEvent(telnet_t*, telnet_event_t* event, void* self) {
  static_cast<TelnetCaller*>(self)->Handle(*event);
}

void TelnetCaller::Handle(const telnet_event_t& event) {
  switch (event.type) {
    case TELNET_EV_DATA:
      data_.append(event.data.buffer, event.data.size);
      break;
    case TELNET_EV_SEND:
      Write(event.data.buffer, event.data.size);
      break;
    // These flags are only ever set: a later WONT or DONT leaves them true.
    case TELNET_EV_WILL:
      door_will_[event.neg.telopt] = true;
      break;
    case TELNET_EV_DO:
      door_do_[event.neg.telopt] = true;
      if (event.neg.telopt == TELNET_TELOPT_NAWS && plays_.columns > 0) {
        naws_agreed_ = true;
        TellSize();
      }
      break;
    case TELNET_EV_TTYPE:
      if (event.ttype.cmd == TELNET_TTYPE_SEND) {
        telnet_ttype_is(telnet_, plays_.terminal_type.c_str());
      }
      break;
    default:
      break;
  }
}

}  // namespace vz::testing
