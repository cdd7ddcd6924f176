// The server's half of a telnet line, through libtelnet: the options a door asks for (the
// server echoes and suppresses go-ahead, 8-bit binary both ways, the caller's window size and
// terminal type), the caller's data with the commands taken out, and data for the caller with
// IAC doubled.
#pragma once

#include <string>
#include <string_view>

struct telnet_t;
union telnet_event_t;

namespace vz {

// Enter arrives as CR NUL, CR LF or a lone CR (or LF): each becomes one CR.
class LineEndFilter {
 public:
  void Filter(std::string_view in, std::string& out);

 private:
  bool after_cr_ = false;
};

class TelnetSession {
 public:
  TelnetSession();
  ~TelnetSession();
  TelnetSession(const TelnetSession&) = delete;
  TelnetSession& operator=(const TelnetSession&) = delete;

  // Asks for the door's options: WILL ECHO, WILL SUPPRESS-GO-AHEAD, WILL and DO BINARY, DO NAWS,
  // DO TERMINAL-TYPE.
  void Negotiate();
  // Bytes from the line: the caller's data is appended to `data`; option answers go to the
  // outbox, sizes and terminal types are kept. Of a subnegotiation libtelnet keeps 16 KB at
  // most (a longer one is dropped), so no caller's bytes pile up inside it.
  void Receive(std::string_view bytes, std::string& data);
  // Data for the caller, IAC doubled, appended to the outbox.
  void Send(std::string_view data);
  // A command that does nothing (IAC NOP), appended to the outbox: any byte sent to a caller
  // who has closed its end comes back as a reset.
  void Nop();
  // What must be written to the line, in order; the owner takes it.
  std::string& outbox() { return outbox_; }

  // The caller's window, once told (NAWS); 0 while not.
  int columns() const { return columns_; }
  int rows() const { return rows_; }
  // Whether the window size changed since the last call.
  bool TakeResize();
  const std::string& terminal_type() const { return terminal_type_; }
  // Interrupt Process or Break since the last call: the caller's Ctrl-C in line mode.
  bool TakeInterrupt();

 private:
  static void OnEvent(telnet_t* telnet, telnet_event_t* event, void* self);
  void Handle(const telnet_event_t& event);

  telnet_t* telnet_ = nullptr;
  std::string outbox_;
  std::string* data_ = nullptr;  // where Receive puts data, while it runs
  int columns_ = 0;
  int rows_ = 0;
  bool resized_ = false;
  bool interrupted_ = false;
  std::string terminal_type_;
};

}  // namespace vz
