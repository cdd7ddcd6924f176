// The MOD music player kit: the operations the magazine calls, over libxmp. Every call is
// harmless in any state: out of order, or after a module failed to load, it does nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "services/music_kit.h"

namespace vz {

class Machine;
class AudioSink;
class DataFiles;

// Whether PlayerLoad would take these bytes as a module: one libxmp reads, with its samples
// there.
bool IsPlayableModule(std::string_view bytes);

// The same check handed to whatever asks through ModuleCheck (the issue folder reader).
class XmpModuleCheck final : public ModuleCheck {
 public:
  bool IsPlayableModule(std::string_view bytes) const override {
    return vz::IsPlayableModule(bytes);
  }
};

// The sound device the environment asks for: ULTRASND (code 4), BLASTER (3), DAC (2), tried in
// that order; with none set, the PC speaker (1). Values the variable does not give stay as they
// were. Empty strings count as unset, as DOS has no empty variables. Null means unset.
void DetectSoundDevice(const char* ultrasnd, const char* blaster, const char* dac, uint8_t& device,
                       uint16_t& port, uint8_t& irq, uint8_t& dma);

// Sound is prepared in slices of this many milliseconds, at most this many ahead.
inline constexpr int kSliceMs = 10;
inline constexpr int kSlicesAhead = 5;

class Player final : public MusicKit {
 public:
  // Modules are read from `files` when it holds them, else from the current directory.
  Player(Machine& machine, AudioSink& sink, const DataFiles* files = nullptr);
  ~Player() override;  // stops the music and releases the module
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // Chooses a device from ULTRASND, BLASTER and DAC (codes 4, 3, 2; 1 with none set). Every
  // device plays through the host's output.
  void PlayerDetect(uint8_t& device, uint16_t& port, uint8_t& irq, uint8_t& dma) override;
  // Reads a module into memory; `name` is zero-terminated. A module already loaded is released.
  bool PlayerLoad(const char* name) override;
  // Prepares the output for the loaded module; the rate is in hundreds of hertz (220: 22000 Hz).
  bool PlayerInit(int rate_hundreds_hz, uint8_t device, uint16_t port, uint8_t irq) override;
  // Playback from the start of the module at the current volume.
  void PlayerStart() override;
  // Master volume 0-255 (-1 means 255) from the next slice prepared; kept across loads.
  void PlayerSetVolume(int volume) override;
  // The output falls silent; the module stays loaded.
  void PlayerStop() override;
  // Releases the module; another PlayerLoad may follow.
  void PlayerFree() override;
  // Prepares as much sound as the output has used up, at most five slices ahead; never waits.
  // Holds interrupts off while it mixes and leaves them enabled.
  void PlayerPoll() override;

  bool Playing() const override;
  int Volume() const override;

 private:
  struct State;
  Machine& machine_;
  AudioSink& sink_;
  const DataFiles* files_ = nullptr;
  std::unique_ptr<State> state_;
};

}  // namespace vz
