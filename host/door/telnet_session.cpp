/*
 * Runs raw line bytes through libtelnet, which splits them into caller data and telnet commands,
 * and encodes the door's output the same way back. libtelnet reports during the call itself,
 * through OnEvent to Handle: bytes to transmit collect in the outbox, caller data goes to the
 * string given to Receive. Nothing here writes to the line, so the owner has to empty the outbox
 * after receiving as well as after sending. Resizes and interrupts are kept as flags until taken.
 */
#include "host/door/telnet_session.h"

#include <libtelnet.h>

#include <new>
#include <utility>

namespace vz {

namespace {
// What the door takes when the caller offers or asks: the server echoes, suppresses go-ahead
// and sends 8 bits; the caller may send 8 bits, its window size and its terminal type.
constexpr telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT}, {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO}, {TELNET_TELOPT_NAWS, TELNET_WONT, TELNET_DO},
    {TELNET_TELOPT_TTYPE, TELNET_WONT, TELNET_DO},  {-1, 0, 0},
};
constexpr std::size_t kLongestTerminalType = 40;
}  // namespace

// The CR goes out at once and only the byte after it is judged, so Enter never waits for more
// input. The flag outlives the call: "a\r" and then "\nb" in the next read give "a\r" and "b".
void LineEndFilter::Filter(std::string_view in, std::string& out) {
  for (char c : in) {
    if (after_cr_) {
      after_cr_ = false;
      // The flag is already cleared, so one CR swallows one byte at most: "\r\n\n" keeps its
      // second LF.
      if (c == '\0' || c == '\n') continue;
    }
    if (c == '\r') after_cr_ = true;
    out += c;
  }
}

// libtelnet holds `this` for its callbacks, so the object must stay at one address.
TelnetSession::TelnetSession() : telnet_(telnet_init(kOptions, &OnEvent, 0, this)) {
  if (!telnet_) throw std::bad_alloc();
}

TelnetSession::~TelnetSession() {
  telnet_free(telnet_);
}

void TelnetSession::Negotiate() {
  telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_ECHO);
  telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_SGA);
  telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_BINARY);
  telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_BINARY);
  telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_NAWS);
  telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_TTYPE);
}

void TelnetSession::Receive(std::string_view bytes, std::string& data) {
  data_ = &data;
  telnet_recv(telnet_, bytes.data(), bytes.size());
  // The string belongs to the caller of Receive; the pointer must not outlive the call.
  data_ = nullptr;
}

void TelnetSession::Send(std::string_view data) {
  telnet_send(telnet_, data.data(), data.size());
}

void TelnetSession::Nop() {
  telnet_iac(telnet_, TELNET_NOP);
}

bool TelnetSession::TakeResize() {
  return std::exchange(resized_, false);
}

bool TelnetSession::TakeInterrupt() {
  return std::exchange(interrupted_, false);
}

void TelnetSession::OnEvent(telnet_t*, telnet_event_t* event, void* self) {
  static_cast<TelnetSession*>(self)->Handle(*event);
}

void TelnetSession::Handle(const telnet_event_t& event) {
  switch (event.type) {
    case TELNET_EV_DATA:
      if (data_) data_->append(event.data.buffer, event.data.size);
      break;
    case TELNET_EV_SEND:
      outbox_.append(event.data.buffer, event.data.size);
      break;
    case TELNET_EV_WILL:
      // Agreeing to the option does not yet tell the name; this asks for it, and the answer comes
      // as TELNET_EV_TTYPE.
      if (event.neg.telopt == TELNET_TELOPT_TTYPE) telnet_ttype_send(telnet_);
      break;
    case TELNET_EV_SUBNEGOTIATION:
      if (event.sub.telopt == TELNET_TELOPT_NAWS && event.sub.size == 4) {
        // Plain char may be signed: without the cast a width of 200 (0xC8) would turn negative.
        const auto byte = [&](int i) { return static_cast<unsigned char>(event.sub.buffer[i]); };
        // High byte first: 0 and 132 make 132 columns, 1 and 44 make 300.
        const int columns = byte(0) << 8 | byte(1);
        const int rows = byte(2) << 8 | byte(3);
        // Zero means the caller does not know that side.
        if (columns > 0 && rows > 0 && (columns != columns_ || rows != rows_)) {
          // A report that repeats the known size does not get here, so it raises no resize.
          columns_ = columns;
          rows_ = rows;
          resized_ = true;
        }
      }
      break;
    case TELNET_EV_TTYPE:
      if (event.ttype.cmd == TELNET_TTYPE_IS && event.ttype.name) {
        terminal_type_ = std::string(event.ttype.name).substr(0, kLongestTerminalType);
      }
      break;
    case TELNET_EV_IAC:
      // A flag, not a count: several interrupts before the next TakeInterrupt are taken as one.
      if (event.iac.cmd == TELNET_IP || event.iac.cmd == TELNET_BREAK) interrupted_ = true;
      break;
    default:
      // Other commands, refusals and warnings change nothing the door does; a broken
      // sequence is dropped by libtelnet, the line goes on.
      break;
  }
}

}  // namespace vz
