// DOOR32.SYS, the drop file a BBS writes for a door it launches: how the caller is connected
// (and on which inherited descriptor), who they are, how long they may stay, what their
// terminal takes, and the node.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vz {

enum class CommType { kLocal = 0, kSerial = 1, kTelnet = 2 };

// The most time left the door counts: a year. BBSes write "unlimited" as some large number
// (32767, 65535 or more), and no call lasts a year; kept to it, the time left in nanoseconds
// stays far inside 64 bits.
inline constexpr int kMostMinutesLeft = 365 * 24 * 60;

struct DropFile {
  std::string path;  // the file it was read from (the DOOR32.SYS of a node directory)
  CommType comm_type = CommType::kLocal;
  int comm_handle = -1;  // an inherited descriptor: a serial line or a telnet socket
  std::string user;      // the caller's handle, only printable characters kept
  int minutes_left = 0;  // time left on the BBS, at most kMostMinutesLeft
  int emulation = 1;     // 0 ASCII, 1 ANSI, 2 Avatar, 3 RIP, 4 Max Graphics
  int node = 0;
  bool ansi() const { return emulation != 0; }  // every emulation but ASCII takes ANSI
  // The time left as the door counts it, from its start.
  int64_t TimeLeftNs() const;
};

// What is wrong with a drop file's text: the line (from 1) and what.
struct Door32Fault {
  std::size_t line = 0;
  std::string what;
};

// Parses the file's text (CR LF or LF lines; lines after the eleventh are ignored). On a fault
// returns nothing and sets `fault`.
std::optional<DropFile> ParseDoor32(std::string_view text, Door32Fault* fault);

// Reads the drop file at `path`: a file, or a node directory holding DOOR32.SYS (or, as BBSes
// on case-sensitive systems write it, door32.sys). A file named either way that is not there is
// looked for under the other name too. On failure sets `error` to one line: FILE:LINE: what,
// for a fault in the file.
std::optional<DropFile> ReadDoor32(const std::string& path, std::string* error);

}  // namespace vz
