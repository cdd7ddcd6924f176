#include "shell/run_door.h"

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/audio/no_audio_sink.h"
#include "host/door/door32_file.h"
#include "host/door/door_front_end.h"
#include "machine/exit_status.h"
#include "machine/machine.h"
#include "shell/door_log.h"
#include "shell/run_program.h"
#include "shell/shelf.h"
#include "shell/viewer.h"

namespace vz {

namespace {

// Plain lines of at most 79 columns, broken between words: a terminal without ANSI may wrap at
// its 80th column and leave an empty line behind each full one.
std::string WrappedLines(std::string_view text) {
  constexpr std::size_t kWidth = 79;
  std::string out;
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t space = std::min(text.find(' ', at), text.size());
    std::string_view word = text.substr(at, space - at);
    at = space + 1;
    while (word.size() > kWidth) {  // a handle longer than a line
      if (!line.empty()) out.append(std::exchange(line, "")).append("\r\n");
      out.append(word.substr(0, kWidth)).append("\r\n");
      word.remove_prefix(kWidth);
    }
    if (word.empty()) continue;
    if (!line.empty() && line.size() + 1 + word.size() > kWidth) {
      out.append(std::exchange(line, "")).append("\r\n");
    }
    if (!line.empty()) line += ' ';
    line.append(word);
  }
  if (!line.empty()) out.append(line).append("\r\n");
  return out;
}

std::string Refusal(const std::string& user) {
  std::string text = "Sorry";
  if (!user.empty()) text += ", " + user;
  text +=
      ": Vortzine is a magazine of ANSI screens and needs a terminal with ANSI colours and cursor "
      "moves. Set your terminal to ANSI and come back - we would be glad to see you.";
  std::string out = "\r\n";
  out += WrappedLines(text);
  out += "\r\n";
  return out;
}

// Descriptors 0 and 1 are the caller's line only when the BBS handed it over as both, the way
// inetd hands a socket over: otherwise they are the door's own (under systemd, standard output
// is the journal), and the caller's screen would go there. Nothing when the handle may be used.
std::optional<std::string> StandardHandleFault(const DropFile& drop) {
  const int handle = drop.comm_handle;
  if (handle != 0 && handle != 1) return std::nullopt;
  struct stat in {};
  struct stat out {};
  if (::fstat(0, &in) == 0 && ::fstat(1, &out) == 0 && in.st_dev == out.st_dev &&
      in.st_ino == out.st_ino) {
    return std::nullopt;
  }
  return drop.path + ":2: the comm handle " + std::to_string(handle) + " is the door's " +
         (handle == 0 ? "standard input" : "standard output") +
         ", which is not the same line as its standard " + (handle == 0 ? "output" : "input") +
         ": a caller's line on 0 or 1 is handed over as both";
}

// Greets the caller (or turns an ASCII caller away), runs `magazine` for them and logs the call.
int ServeCaller(const CallersLine& caller, const std::function<int(DoorFrontEnd&)>& magazine) {
  DoorFrontEnd door(caller.options);
  if (!caller.ansi) {
    door.Say(Refusal(caller.options.user));
    door.Flush();
    return kExitNormal;
  }
  const int64_t came_ns = MonotonicNs();
  const std::optional<int> greeted = door.Greet();
  LogDoorLine(CallerCameLine(caller, door));
  const int code = greeted ? *greeted : magazine(door);
  LogDoorLine(CallerWentLine(code, door.stats(), MonotonicNs() - came_ns));
  return code;
}

}  // namespace

Frame LastScreenForCaller(const ShownScreen& shown) {
  Frame last = shown.frame;
  last.dac_at_start = shown.palette;
  last.dac_writes.clear();
  return last;
}

std::optional<CallersLine> TakeCallersLine(const CommandLine& cl, std::string* error) {
  std::optional<DropFile> drop;
  if (!cl.door32_path.empty()) {
    drop = ReadDoor32(cl.door32_path, error);
    if (!drop) return std::nullopt;
  }
  CallersLine caller;
  DoorOptions& options = caller.options;
  std::optional<LineKind> wanted;
  std::string what = "standard input";
  if (drop && drop->comm_type != CommType::kLocal) {
    if (std::optional<std::string> fault = StandardHandleFault(*drop)) {
      *error = std::move(*fault);
      return std::nullopt;
    }
    options.in_fd = options.out_fd = drop->comm_handle;
    const bool telnet = drop->comm_type == CommType::kTelnet;
    wanted = telnet ? LineKind::kSocket : LineKind::kTerminal;
    what = "the " + std::string(telnet ? "telnet socket" : "serial line") + " (descriptor " +
           std::to_string(drop->comm_handle) + " of " + cl.door32_path + ")";
  }
  std::string why;
  const std::optional<LineKind> in = LineKindOf(options.in_fd, &why);
  if (!in) {
    *error = "the caller's line, " + what + ", is " + why;
    return std::nullopt;
  }
  if (wanted && *in != *wanted) {
    *error = "the caller's line, " + what + ", is not a " +
             (*wanted == LineKind::kSocket ? "socket" : "terminal");
    return std::nullopt;
  }
  if (options.out_fd != options.in_fd) {
    const std::optional<LineKind> out = LineKindOf(options.out_fd, &why);
    if (!out) {
      *error = "the caller's line, standard output, is " + why;
      return std::nullopt;
    }
    if (*out != *in) {
      *error = "standard input and standard output are not the same kind of line";
      return std::nullopt;
    }
  }
  options.kind = *in;
  options.telnet = *in == LineKind::kSocket;
  if (cl.idle_minutes > 0) options.idle_ns = int64_t{cl.idle_minutes} * 60'000'000'000;
  if (drop) {
    options.user = drop->user;
    options.time_left_ns = drop->TimeLeftNs();
    caller.ansi = drop->ansi();
    caller.who = drop->user + " on node " + std::to_string(drop->node);
  }
  return caller;
}

int RunMagazineForCaller(DoorFrontEnd& door, const Issue& issue, ClockKind clock,
                         RemoteLineDriver* line) {
  Machine pc(door, MachineOptions{clock, door.CanShow50Lines()});
  // The caller has no sound: the music keeps its state but is not mixed at all.
  NoAudioSink sink;
  const ProgramOutcome outcome = RunProgram(pc, sink, issue, Show{}, line);
  door.Finish(LastScreenForCaller(outcome.last_screen));
  return outcome.exit_code;
}

int RunDoor(const CallersLine& caller, const Issue& issue, RemoteLineDriver* line) {
  return ServeCaller(caller, [&](DoorFrontEnd& door) {
    return RunMagazineForCaller(door, issue, ClockKind::kReal, line);
  });
}

int RunDoor(const CallersLine& caller, const std::vector<ShelfIssue>& shelf,
            RemoteLineDriver* line) {
  return ServeCaller(caller, [&](DoorFrontEnd& door) {
    return RunShelfForCaller(door, shelf, ClockKind::kReal, line);
  });
}

}  // namespace vz
