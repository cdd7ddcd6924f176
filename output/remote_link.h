// The remote link: mirrors the writer's output to a BBS caller when the door build's remote
// mode is on, and ends the program with the fatal message box when the caller drops carrier.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "host/line/remote_line.h"

namespace vz {

class Machine;
class PipeWriter;

// Off in the magazine; the CMake option VORTZINE_REMOTE_MODE turns it on.
#ifdef VORTZINE_REMOTE_MODE
inline constexpr bool kRemoteModeBuild = true;
#else
inline constexpr bool kRemoteModeBuild = false;
#endif

// The FOSSIL port the link uses: the first serial port, and nothing in the program sets another.
inline constexpr uint8_t kRemotePort = 0;

class RemoteLink {
 public:
  // With remote mode built in: over `line`, the line the program took at its start (which
  // outlives the link), or without one, the line RemoteLineSetting names for port 0, opened now.
  explicit RemoteLink(Machine& pc, RemoteLineDriver* line = nullptr);
  // Over a given driver (tests); the build's remote mode still decides whether it is used.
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
  std::unique_ptr<RemoteLineDriver> own_driver_;  // a line the link opened itself
  RemoteLineDriver* driver_ = nullptr;
  bool remote_mode_ = kRemoteModeBuild;
  uint8_t remote_port_ = kRemotePort;
};

}  // namespace vz
