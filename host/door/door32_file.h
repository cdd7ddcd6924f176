// DOOR32.SYS, the drop file a BBS writes for a door it launches: how the caller is connected
// (and on which inherited descriptor), who they are, how long they may stay, what their
// terminal takes, and the node.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vz {

enum class CommType { kLocal = 0, kSerial = 1, kTelnet = 2 };

struct DropFile {
  CommType comm_type = CommType::kLocal;
  int comm_handle = -1;  // an inherited descriptor: a serial line or a telnet socket
  std::string user;      // the caller's handle, only printable characters kept
  int minutes_left = 0;  // time left on the BBS
  int emulation = 1;     // 0 ASCII, 1 ANSI, 2 Avatar, 3 RIP, 4 Max Graphics
  int node = 0;
  bool ansi() const { return emulation != 0; }  // every emulation but ASCII takes ANSI
};

// Parses the file's text (CR LF or LF lines; lines after the eleventh are ignored). On a fault
// returns nothing and sets `error` to the line's number and what is wrong with it.
std::optional<DropFile> ParseDoor32(std::string_view text, std::string* error);

// Reads the drop file at `path`: a file, or a node directory holding DOOR32.SYS (or, as BBSes
// on case-sensitive systems write it, door32.sys). A file named either way that is not there is
// looked for under the other name too. On failure sets `error` to one line.
std::optional<DropFile> ReadDoor32(const std::string& path, std::string* error);

}  // namespace vz
