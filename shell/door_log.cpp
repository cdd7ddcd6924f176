/*
 * Words the door's two journal lines from the caller's details, the front end's state and the
 * visit's statistics, and writes a line to standard error. The functions that build the text print
 * nothing themselves; LogDoorLine does the output.
 */
#include "shell/door_log.h"

#include <cstdio>

#include "host/line/peer_address.h"
#include "machine/exit_status.h"

namespace vz {

namespace {

std::string HowItEnded(int exit_code, const DoorStats& stats) {
  switch (exit_code) {
    case kExitNormal:
      // The idle flag is tested first, so it gives the reason when both flags are set.
      if (stats.closed_for_idle) return "no key for the idle limit, left at the credits";
      if (stats.closed_for_time) return "time up, left at the credits";
      return "left through the credits";
    case kExitCarrierLost:
      return "carrier lost (hung up, a cut line or taking nothing)";
    case kExitHangUp:
      return "SIGHUP";
    case kExitTerminated:
      return "SIGTERM";
    case kExitCtrlBreak:
      return "Ctrl-C";
    default:
      return "exit status " + std::to_string(exit_code);
  }
}

}  // namespace

std::string CallerCameLine(const CallersLine& caller, const DoorFrontEnd& door) {
  std::string who = caller.who;
  // The peer address is looked up only when the caller has no name yet.
  if (who.empty()) who = PeerAddress(caller.options.in_fd);
  if (who.empty()) who = "a caller on standard input";
  const std::string type = door.terminal_type();
  std::string line =
      "vortzine: a caller came: " + who + ", terminal " + (type.empty() ? "unnamed" : type) + ", " +
      std::to_string(door.screen_columns()) + "x" + std::to_string(door.screen_rows()) + ", " +
      (door.encoding() == GlyphEncoding::kUtf8 ? "UTF-8" : "code page 437");
  if (door.depth() == ColourDepth::kAnsiBbsIce) line += ", iCE colours";
  return line;
}

std::string CallerWentLine(int exit_code, const DoorStats& stats, int64_t visit_ns) {
  // Whole division drops the rest: 200 seconds give 33 tenths, printed as "3.3", and a visit under
  // six seconds prints "0.0".
  const int64_t tenths = visit_ns / 6'000'000'000;  // tenths of a minute
  return "vortzine: a caller went: " + HowItEnded(exit_code, stats) + ", after " +
         std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " minutes, " +
         std::to_string(stats.bytes_written) + " bytes sent";
}

void LogDoorLine(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

}  // namespace vz
