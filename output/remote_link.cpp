#include "output/remote_link.h"

#include "output/fatal_box.h"

namespace vz {

RemoteLink::RemoteLink(Machine& pc) : pc_(pc) {
  if (remote_mode_) driver_ = OpenRemoteLine(RemoteLineSetting(remote_port_));
}

RemoteLink::RemoteLink(Machine& pc, std::unique_ptr<RemoteLineDriver> driver)
    : pc_(pc), driver_(std::move(driver)) {}

RemoteLink::~RemoteLink() = default;

void RemoteLink::RemoteWriteByte(uint8_t byte) {
  if (remote_mode_ && driver_) driver_->Transmit(byte);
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
  remote_mode_ = false;
  if (driver_) driver_->Deinitialise();
}

bool RemoteLink::LineCheck(PipeWriter& writer) {
  if (CarrierDetect()) return true;
  RemoteClose();
  FatalBox(pc_, writer, *this, "User Dropped Carrier", "Returning to LanternBBS", "", 5, 50);
}

}  // namespace vz
