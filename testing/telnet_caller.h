// A BBS caller for tests and benchmarks: a telnet client (libtelnet) that agrees to the door's
// options, tells its window size and terminal type, answers the door's questions about its
// terminal as the terminal it plays, types keys and keeps every byte it is sent.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct telnet_t;
union telnet_event_t;

namespace vz::testing {

// The terminal the caller plays.
struct CallerPlays {
  bool utf8 = false;           // its cursor moves one column for a two-byte UTF-8 character
  bool wraps_at_once = false;  // writing the last column moves it on at once, as DOS does
  bool ice = false;            // it says SGR 5 brightens backgrounds
  bool answers = true;         // it answers position questions at all
  int columns = 80;            // the window it tells (NAWS); 0 refuses to tell
  int rows = 25;
  std::string terminal_type = "ANSI";
};

class TelnetCaller {
 public:
  // Over a connected socket, which the caller then owns.
  TelnetCaller(int fd, CallerPlays plays);
  ~TelnetCaller();
  TelnetCaller(const TelnetCaller&) = delete;
  TelnetCaller& operator=(const TelnetCaller&) = delete;

  // A port on 127.0.0.1 that nothing listens on now, for a listener started next; 0 when the
  // system gives none.
  static int FreePort();
  // Connects to 127.0.0.1:port, trying for up to `timeout_ms` (the listener may still be
  // starting, slowly on a busy machine: a connection returns at once); null when it cannot.
  static std::unique_ptr<TelnetCaller> Connect(int port, CallerPlays plays,
                                               int timeout_ms = 20'000);

  // Takes what has arrived, waiting up to `timeout_ms` for the first of it, and answers what
  // needs an answer. False once the door has closed the line.
  bool Pump(int timeout_ms);
  // Bytes typed: sent as telnet data (IAC doubled).
  void Type(std::string_view keys);
  // A telnet command (IAC IP: interrupt process).
  void Command(unsigned char command);
  // A new window size, told as NAWS.
  void Resize(int columns, int rows);
  // Closes the line.
  void HangUp();

  // The data the door sent (telnet taken out), and every byte as it came.
  const std::string& data() const { return data_; }
  const std::string& raw() const { return raw_; }
  // Whether the door asked for and agreed to an option: WILL from the door ("door_will") or
  // DO from the door ("door_do") for the option's code.
  bool DoorWill(unsigned char option) const { return door_will_[option]; }
  bool DoorDo(unsigned char option) const { return door_do_[option]; }
  bool closed() const { return closed_; }
  int fd() const { return fd_; }

 private:
  static void OnEvent(telnet_t* telnet, telnet_event_t* event, void* self);
  void Handle(const telnet_event_t& event);
  void Answer();
  void Write(const char* bytes, std::size_t size);
  void TellSize();

  int fd_ = -1;
  CallerPlays plays_;
  telnet_t* telnet_ = nullptr;
  std::string data_;
  std::string raw_;
  std::size_t scanned_ = 0;  // where the next look for a question starts
  int positions_asked_ = 0;
  bool door_will_[256] = {};
  bool door_do_[256] = {};
  bool naws_agreed_ = false;
  bool closed_ = false;
};

// Whether the door has cleared the screen after its questions: the greeting is over and the
// magazine drawing.
inline bool FirstFrameCame(const TelnetCaller& caller) {
  const std::size_t questions = caller.data().find("\x1b[?7l");
  return questions != std::string::npos &&
         caller.data().find("\x1b[2J", questions) != std::string::npos;
}

}  // namespace vz::testing
