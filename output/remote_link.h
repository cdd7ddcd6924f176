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

class RemoteLink {
 public:
  // With remote mode built in, opens the line RemoteLineSetting names for port 0.
  explicit RemoteLink(Machine& pc);
  // Over a given driver (tests); the build's remote mode still decides whether it is used.
  RemoteLink(Machine& pc, std::unique_ptr<RemoteLineDriver> driver);
  ~RemoteLink();
  RemoteLink(const RemoteLink&) = delete;
  RemoteLink& operator=(const RemoteLink&) = delete;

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
  std::unique_ptr<RemoteLineDriver> driver_;
  bool remote_mode_ = kRemoteModeBuild;
  uint8_t remote_port_ = 0;
};

}  // namespace vz
