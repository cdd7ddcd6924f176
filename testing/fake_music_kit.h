// A music kit for tests that need some kit but no sound: it notes the calls and the volume.
#pragma once

#include <string>
#include <vector>

#include "services/music_kit.h"

namespace vz::testing {

class FakeMusicKit final : public MusicKit {
 public:
  void PlayerDetect(uint8_t& device, uint16_t&, uint8_t&, uint8_t&) override {
    calls.push_back("detect");
    device = 1;
  }
  bool PlayerLoad(const char* name) override {
    calls.push_back(std::string("load ") + name);
    loaded = true;
    return true;
  }
  bool PlayerInit(int, uint8_t, uint16_t, uint8_t) override {
    calls.push_back("init");
    return loaded;
  }
  void PlayerStart() override {
    calls.push_back("start");
    playing = loaded;
  }
  void PlayerSetVolume(int v) override { volume = v < 0 ? 255 : v; }
  void PlayerStop() override {
    calls.push_back("stop");
    playing = false;
  }
  void PlayerFree() override {
    calls.push_back("free");
    playing = false;
    loaded = false;
  }
  void PlayerPoll() override { ++polls; }
  bool Playing() const override { return playing; }
  int Volume() const override { return volume; }

  std::vector<std::string> calls;  // every call but the polls and the volume
  int polls = 0;
  int volume = 255;
  bool loaded = false;
  bool playing = false;
};

}  // namespace vz::testing
