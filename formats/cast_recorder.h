// Recording what a terminal is sent as an asciicast v2 file that asciinema replays: a JSON
// header line, then one [seconds, "o", "text"] line per write. Writes are buffered in memory and
// go to the file in large blocks, so recording never holds up the program.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace vz {

struct CastHeader {
  int width = 80;
  int height = 25;
  int64_t timestamp = 0;  // Unix time of the start
  std::string term = "xterm-256color";
  std::string shell = "/bin/sh";
};

class CastRecorder {
 public:
  CastRecorder() = default;
  ~CastRecorder() { Close(); }
  CastRecorder(const CastRecorder&) = delete;
  CastRecorder& operator=(const CastRecorder&) = delete;

  // Creates the file; false (with `error` set) when it cannot be written.
  bool Create(const std::string& path, std::string* error);
  // Writes the header line; called once, before the first event.
  void Start(const CastHeader& header);
  // One write of bytes to the terminal at `time_ns` after the start. Bytes that are not UTF-8
  // become U+FFFD, one for each bad unit; a character split between two writes is kept whole.
  void Output(int64_t time_ns, std::string_view bytes);
  // The terminal took a new size.
  void Resize(int64_t time_ns, int width, int height);
  // The recording asks for this many rows to replay in: the header is rewritten in place when
  // the number keeps its length (25 and 50 do). Call before Close.
  void SetHeight(int height);
  // Writes what is buffered and closes the file. False, with `error` set ("cannot write PATH:
  // why"), when any of the recording could not be written (a full disk, the file-size limit);
  // recording goes on quietly after such a failure until then.
  bool Close(std::string* error = nullptr);
  bool IsOpen() const { return file_ != nullptr; }

  // The text of one JSON string literal for `utf8`, quotes included.
  static std::string JsonString(std::string_view utf8);

 private:
  std::string HeaderLine() const;
  void Event(int64_t time_ns, char kind, std::string_view text);
  void Flush();

  void Put(std::string_view bytes);

  std::FILE* file_ = nullptr;
  std::string path_;
  std::string failure_;  // why a write failed; empty while all went well
  CastHeader header_;
  bool started_ = false;
  int64_t last_ns_ = 0;  // events never go back in time
  std::string partial_;  // the start of a UTF-8 character whose end has not come yet
  std::string buffer_;
};

}  // namespace vz
