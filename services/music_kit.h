// The music kit as the magazine calls it: load a module, start it, poll it, set its volume. The
// host implements it (host/audio's Player, over libxmp); the magazine's side knows only this.
#pragma once

#include <cstdint>
#include <string_view>

namespace vz {

class MusicKit {
 public:
  virtual ~MusicKit() = default;

  // Chooses a sound device (4: ULTRASND, 3: BLASTER, 2: DAC, 1: the PC speaker).
  virtual void PlayerDetect(uint8_t& device, uint16_t& port, uint8_t& irq, uint8_t& dma) = 0;
  // Reads a module into memory; `name` is zero-terminated. A module already loaded is released.
  virtual bool PlayerLoad(const char* name) = 0;
  // Prepares the output for the loaded module; the rate is in hundreds of hertz (220: 22000 Hz).
  virtual bool PlayerInit(int rate_hundreds_hz, uint8_t device, uint16_t port, uint8_t irq) = 0;
  // Playback from the start of the module at the current volume.
  virtual void PlayerStart() = 0;
  // Master volume 0-255 (-1 means 255) from the next slice prepared; kept across loads.
  virtual void PlayerSetVolume(int volume) = 0;
  // The output falls silent; the module stays loaded.
  virtual void PlayerStop() = 0;
  // Releases the module; another PlayerLoad may follow.
  virtual void PlayerFree() = 0;
  // Prepares as much sound as the output has used up; never waits.
  virtual void PlayerPoll() = 0;

  virtual bool Playing() const = 0;
  virtual int Volume() const = 0;
};

// Whether the music kit would take these bytes as a module (an issue folder checks its own).
class ModuleCheck {
 public:
  virtual ~ModuleCheck() = default;
  virtual bool IsPlayableModule(std::string_view bytes) const = 0;
};

}  // namespace vz
