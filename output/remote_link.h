// The remote link: mirrors the writer's output to a BBS caller when remote mode is on (the
// program was given a line), and ends the program with the fatal message box when the caller
// drops carrier.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "services/serial_line.h"

namespace vz {

class Machine;
class PipeWriter;

class RemoteLink {
 public:
  // Remote mode is on over `line`, the line the program took at its start (which outlives the
  // link), and off without one.
  explicit RemoteLink(Machine& pc, RemoteLineDriver* line = nullptr);
  // Over a driver of its own (tests); on with one, off without.
  RemoteLink(Machine& pc, std::unique_ptr<RemoteLineDriver> driver);
  ~RemoteLink();
  RemoteLink(const RemoteLink&) = delete;
  RemoteLink& operator=(const RemoteLink&) = delete;

  // Waits while the caller takes nothing, handling the program's signals meanwhile (one that
  // ends the program ends it here); a caller stuck for long has dropped carrier.
  void RemoteWriteByte(uint8_t byte);
  void RemoteWriteString(std::string_view text);
  // Present while remote mode is off.
  bool CarrierDetect();
  void RemoteClose();
  // Whether the line is up; on a lost carrier closes the link and ends the program through the
  // fatal message box drawn with `writer`.
  bool LineCheck(PipeWriter& writer);

  bool RemoteMode() const { return remote_mode_; }

 private:
  Machine& pc_;
  std::unique_ptr<RemoteLineDriver> own_driver_;  // a line the link owns (tests)
  RemoteLineDriver* driver_ = nullptr;
  bool remote_mode_ = false;
};

}  // namespace vz
