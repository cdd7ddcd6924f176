// The door's lines in the journal (its standard error under systemd): one when a caller comes,
// one when they go, so that a sysop sees who read the magazine and how each visit ended.
#pragma once

#include <cstdint>
#include <string>

#include "host/door/door_front_end.h"
#include "shell/run_door.h"

namespace vz {

// "vortzine: a caller came: 192.0.2.7 port 51234, terminal xterm, 80x25, UTF-8, iCE colours"
std::string CallerCameLine(const CallersLine& caller, const DoorFrontEnd& door);
// "vortzine: a caller went: carrier lost, after 3.2 minutes, 81234 bytes sent"
std::string CallerWentLine(int exit_code, const DoorStats& stats, int64_t visit_ns);
// Writes a line on standard error.
void LogDoorLine(const std::string& line);

}  // namespace vz
