/*
 * Passes the writer's bytes to the caller's line and watches the carrier. With remote mode off,
 * writes do nothing and the carrier counts as present, so the writer needs no local case of its
 * own.
 */
#include "output/remote_link.h"

#include "machine/exit_status.h"
#include "machine/machine.h"
#include "output/fatal_box.h"

namespace vz {

RemoteLink::RemoteLink(Machine& pc, RemoteLineDriver* line)
    : pc_(pc), driver_(line), remote_mode_(line != nullptr) {}

// The driver is read from own_driver_, not from the moved-from parameter; this relies on
// own_driver_ being declared before driver_ and remote_mode_.
RemoteLink::RemoteLink(Machine& pc, std::unique_ptr<RemoteLineDriver> driver)
    : pc_(pc),
      own_driver_(std::move(driver)),
      driver_(own_driver_.get()),
      remote_mode_(driver_ != nullptr) {}

RemoteLink::~RemoteLink() = default;

void RemoteLink::RemoteWriteByte(uint8_t byte) {
  if (!remote_mode_ || !driver_) return;
  // What wakes the wait (a signal) is handled at once; the byte is then tried again.
  while (driver_->Transmit(byte, pc_.FrontEndWakeDescriptor()) == Transmitted::kWoken) {
    pc_.AttendFrontEnd();
  }
}

void RemoteLink::RemoteWriteString(std::string_view text) {
  for (char c : text) RemoteWriteByte(static_cast<uint8_t>(c));
}

bool RemoteLink::CarrierDetect() {
  if (!remote_mode_) return true;
  return driver_ && (driver_->RequestStatus() & kCarrierDetectBit) != 0;
}

void RemoteLink::RemoteClose() {
  if (!remote_mode_) return;
  // Cleared first, so a second close returns early and the driver is deinitialised once.
  remote_mode_ = false;
  if (driver_) driver_->Deinitialise();
}

bool RemoteLink::LineCheck(PipeWriter& writer) {
  if (CarrierDetect()) return true;
  // Must come before the box: the box is drawn with a writer that calls LineCheck again, and only
  // with remote mode off does that return true instead of starting another box.
  RemoteClose();
  FatalBox(pc_, writer, *this, "User Dropped Carrier", "Returning to LanternBBS", "",
           kExitCarrierLost, 50);
}

}  // namespace vz
