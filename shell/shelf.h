// A shelf of issues for the door (`--shelf DIR`): the issues in DIR listed by name in a box, the
// caller picking one, reading it, and coming back to the list at its Exit.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "issue_folder/issue_tables.h"
#include "machine/clock.h"

namespace vz {

class DoorFrontEnd;
class RemoteLineDriver;

struct ShelfIssue {
  std::string name;                 // issue.toml's name, VORTZINE.NAM or the folder's own
  std::unique_ptr<HeldIssue> held;  // null: a faulty issue, listed "(cannot be read)"
};

inline constexpr int kShelfMost = 50;  // the issues a shelf lists at most

// Which rows of a list of `count` show in `rows` rows with `chosen` among them.
struct ShelfWindow {
  int first = 0;
  bool more_above = false;
  bool more_below = false;
};
ShelfWindow WindowOver(int count, int chosen, int rows, int first_before);

// The list for the caller on `door`, already greeted, on `clock`: each issue picked runs to its
// Exit and the list comes back; Esc or Q ends the call. The time, idle and hang-up rules hold
// across issues (one machine, one clock). Returns the exit code; the door is finished.
int RunShelfForCaller(DoorFrontEnd& door, const std::vector<ShelfIssue>& shelf, ClockKind clock,
                      RemoteLineDriver* line = nullptr);

}  // namespace vz
