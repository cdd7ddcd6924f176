// The one boundary with several implementations: what shows frames and feeds keys.
#pragma once

#include <cstdint>

namespace vz {

class Machine;
struct Frame;
struct Place;

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // Called at every vertical retrace with the finished frame. Must never block for long: a
  // slow output skips frames. May push keys or ask the machine to stop.
  virtual void OnFrame(Machine& machine, const Frame& frame) = 0;
  // Called whenever the program looks for a key (KeyWaiting, GetKey); a front end delivers
  // what has arrived by calling machine.PushKey.
  virtual void OnKeyRequest(Machine& machine) = 0;
  // Whether this output can show 50 text rows; decides what the video BIOS reports.
  virtual bool CanShow50Lines() const { return true; }
  // The program wrote byte 7 to the console: the PC speaker beeps. Must not block.
  virtual void OnBell() {}
  // The program shows another page or lights another item. Must not block.
  virtual void OnPlace(const Place& /*place*/) {}
  // A descriptor that turns readable when the front end has something to act on at once (a
  // signal, a closed window), or -1 for none. A wait on the host that may last (a remote line
  // that takes nothing) watches it as well and lets the front end act, through
  // Machine::AttendFrontEnd.
  virtual int WakeDescriptor() const { return -1; }
};

}  // namespace vz
