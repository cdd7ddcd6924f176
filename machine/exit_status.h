// Every exit status the program ends with, in one place: the code that ends with it, --help
// and the man page's check all name these.
#pragma once

namespace vz {

// Statuses 1-4 and 6-128 other than these are also the I/O error N of a failed read
// ("Runtime error N at ..."), which the DOS side passes through as it is.
enum ExitStatus : int {
  kExitNormal = 0,             // the Exit item, a missing music or article file, a caller's time up
  kExitCannotRun = 1,          // no display, no signal descriptor, a failure nobody expected
  kExitBadInput = 2,           // a bad command line, an unreadable file, a faulty issue or line
  kExitCarrierLost = 5,        // the door's caller hung up or took nothing
  kExitHangUp = 128 + 1,       // SIGHUP, as a shell reports a process killed by it
  kExitTerminated = 128 + 15,  // SIGTERM
  kExitCtrlBreak = 255,        // Ctrl-Break (Ctrl-C)
};

}  // namespace vz
