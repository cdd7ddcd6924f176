// Placeholder until the libxmp player lands: keeps the magazine's calls harmless.
#include "platform/machine.h"
#include "platform/music/player.h"

namespace vz {

// Holds the one thing this player tracks: whether PlayerStart was called more recently than
// PlayerStop.
struct Player::State {
  bool playing = false;
};

Player::Player(Machine& machine, AudioSink& sink) : machine_(machine), sink_(sink), state_(new State) {}
Player::~Player() { delete state_; }
// Only the device is written; port, irq and dma keep the values the caller passed in.
void Player::PlayerDetect(uint8_t& device, uint16_t&, uint8_t&, uint8_t&) { device = 1; }
bool Player::PlayerLoad(const char*) { return false; }
bool Player::PlayerInit(int, uint8_t, uint16_t, uint8_t) { return false; }
void Player::PlayerStart() { state_->playing = true; }
void Player::PlayerSetVolume(int) {}
void Player::PlayerStop() { state_->playing = false; }
void Player::PlayerFree() {}
// Polling still enables interrupts, because callers are promised that state when it returns.
void Player::PlayerPoll() { machine_.EnableInterrupts(); }
bool Player::Playing() const { return state_->playing; }

}  // namespace vz
