// The MOD music player kit: the operations the magazine calls, over libxmp.
#pragma once

#include <cstdint>
#include <string>

namespace vz {

class Machine;
class AudioSink;

class Player {
 public:
  Player(Machine& machine, AudioSink& sink);
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // Chooses a device from ULTRASND, BLASTER and DAC (codes 4, 3, 2; 1 with none set).
  void PlayerDetect(uint8_t& device, uint16_t& port, uint8_t& irq, uint8_t& dma);
  // Reads a module into memory; `name` is zero-terminated. Results are ignored by the magazine.
  bool PlayerLoad(const char* name);
  bool PlayerInit(int rate_hundreds_hz, uint8_t device, uint16_t port, uint8_t irq);
  void PlayerStart();
  void PlayerSetVolume(int volume);  // 0-255; -1 means 255
  void PlayerStop();
  void PlayerFree();
  // Prepares as much sound as the output has used up, at most five slices ahead; never waits.
  // Leaves interrupts enabled.
  void PlayerPoll();

  bool Playing() const;

 private:
  struct State;
  Machine& machine_;
  AudioSink& sink_;
  State* state_ = nullptr;
};

}  // namespace vz
