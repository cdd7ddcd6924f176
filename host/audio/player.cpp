// The music player over libxmp. libxmp is only ever called from the program's own thread, here;
// the sink takes the finished slices.
#include "host/audio/player.h"

#include <xmp.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "host/audio/audio_sink.h"
#include "host/files/dos_files.h"
#include "host/files/whole_file.h"
#include "machine/machine.h"

namespace vz {

namespace {

constexpr int kFullVolume = 255;
constexpr std::size_t kMaxModuleBytes = 16u << 20;  // far beyond any MOD of the time

enum class PlayerPhase { kEmpty, kLoaded, kReady, kPlaying, kStopped };

// Reads the leading hexadecimal or decimal digits of `text` into `value`; false with none.
template <typename T>
bool ReadNumber(std::string_view text, int base, T& value) {
  long result = 0;
  std::size_t used = 0;
  for (const char c : text) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) break;
    result = result * base + digit;
    if (result > 0xFFFF) return false;
    ++used;
  }
  if (used == 0) return false;
  value = static_cast<T>(result);
  return true;
}

bool IsSet(const char* value) {
  return value != nullptr && value[0] != '\0';
}

// ULTRASND=port,dma,dma2,irq,irq2 with the port in hexadecimal.
void ReadUltrasound(std::string_view text, uint16_t& port, uint8_t& irq, uint8_t& dma) {
  std::vector<std::string_view> fields;
  for (std::size_t start = 0;;) {
    const std::size_t comma = text.find(',', start);
    fields.push_back(text.substr(start, comma == std::string_view::npos ? comma : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  uint16_t new_port = port;
  uint8_t new_dma = dma, new_irq = irq;
  if (fields.size() > 0 && ReadNumber(fields[0], 16, new_port)) port = new_port;
  if (fields.size() > 1 && ReadNumber(fields[1], 10, new_dma)) dma = new_dma;
  if (fields.size() > 3 && ReadNumber(fields[3], 10, new_irq)) irq = new_irq;
}

// BLASTER=A220 I5 D1 H5 P330 T6: a letter, then its value; A (and P) hexadecimal.
// DAC=378, or the same letters as BLASTER (A378 I7).
void ReadLettered(std::string_view text, bool bare_port, uint16_t& port, uint8_t& irq,
                  uint8_t& dma) {
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::size_t end = i;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
    const std::string_view word = text.substr(i, end - i);
    i = end;
    if (word.empty()) continue;
    const char letter = static_cast<char>(word[0] & ~0x20);
    const std::string_view value = word.substr(1);
    uint16_t new_port = port;
    uint8_t new_small = 0;
    if (bare_port && word[0] >= '0' && word[0] <= '9') {
      if (ReadNumber(word, 16, new_port)) port = new_port;
    } else if (letter == 'A') {
      if (ReadNumber(value, 16, new_port)) port = new_port;
    } else if (letter == 'I') {
      if (ReadNumber(value, 10, new_small)) irq = new_small;
    } else if (letter == 'D') {
      if (ReadNumber(value, 10, new_small)) dma = new_small;
    }
  }
}

// Reads a whole module: held by the issue, or a plain file of some bytes that reads to its end
// without an error (a directory, a pipe or a device is not one).
bool ReadModuleFile(const char* name, const DataFiles* files, std::vector<uint8_t>& bytes) {
  std::string read;
  const std::string* held = files ? files->Held(name) : nullptr;
  if (!held && !ReadWholeFile(name, read, files)) return false;
  const std::string& module = held ? *held : read;
  bytes.assign(module.begin(), module.end());
  return !bytes.empty() && bytes.size() <= kMaxModuleBytes;
}

bool IsModSignature(const uint8_t* sig) {
  const std::string_view s(reinterpret_cast<const char*>(sig), 4);
  if (s == "M.K." || s == "M!K!" || s == "FLT4" || s == "FLT8" || s == "CD81" || s == "OCTA") {
    return true;
  }
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  return (digit(s[0]) && s.substr(1) == "CHN") ||
         (digit(s[0]) && digit(s[1]) && s.substr(2) == "CH");
}

// A MOD whose sample data is mostly missing is damaged: it would play as clicks and fragments.
// Modules cut short by a little (common in collections) still play what they have.
bool SampleDataMostlyPresent(const std::vector<uint8_t>& bytes, const xmp_module& mod) {
  std::size_t header = 0;
  int samples = 0;
  if (bytes.size() >= 1084 && IsModSignature(&bytes[1080])) {
    header = 1084;
    samples = 31;
  } else if (mod.smp == 15 && mod.chn == 4) {
    header = 600;
    samples = 15;
  } else {
    return true;  // another format: libxmp's own checks stand
  }
  std::size_t declared = 0;
  for (int i = 0; i < samples; ++i) {
    const std::size_t at = 20 + 30 * static_cast<std::size_t>(i) + 22;
    declared += 2 * ((std::size_t{bytes[at]} << 8) | bytes[at + 1]);
  }
  const std::size_t data_start =
      header + static_cast<std::size_t>(mod.pat) * static_cast<std::size_t>(mod.chn) * 256;
  const std::size_t present = bytes.size() > data_start ? bytes.size() - data_start : 0;
  return present * 4 >= declared * 3;
}

// Loads the module into the context; false (with nothing loaded) when libxmp cannot read it or
// its samples are mostly missing.
bool LoadModule(xmp_context xmp, const std::vector<uint8_t>& module) {
  if (xmp_load_module_from_memory(xmp, module.data(), static_cast<long>(module.size())) != 0) {
    return false;
  }
  xmp_module_info info{};
  xmp_get_module_info(xmp, &info);
  if (info.mod == nullptr || !SampleDataMostlyPresent(module, *info.mod)) {
    xmp_release_module(xmp);
    return false;
  }
  return true;
}

}  // namespace

bool IsPlayableModule(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > kMaxModuleBytes) return false;
  const xmp_context xmp = xmp_create_context();
  if (!xmp) return false;
  const std::vector<uint8_t> module(bytes.begin(), bytes.end());
  const bool playable = LoadModule(xmp, module);
  if (playable) xmp_release_module(xmp);
  xmp_free_context(xmp);
  return playable;
}

void DetectSoundDevice(const char* ultrasnd, const char* blaster, const char* dac, uint8_t& device,
                       uint16_t& port, uint8_t& irq, uint8_t& dma) {
  if (IsSet(ultrasnd)) {
    device = 4;
    ReadUltrasound(ultrasnd, port, irq, dma);
  } else if (IsSet(blaster)) {
    device = 3;
    ReadLettered(blaster, false, port, irq, dma);
  } else if (IsSet(dac)) {
    device = 2;
    ReadLettered(dac, true, port, irq, dma);
  } else {
    device = 1;
  }
}

struct Player::State {
  xmp_context xmp = nullptr;
  PlayerPhase phase = PlayerPhase::kEmpty;
  std::vector<uint8_t> module;
  int rate_hz = 0;
  bool output_open = false;
  bool started_once = false;  // xmp_start_player was called for this module
  int volume = kFullVolume;
  std::vector<int16_t> slice;
};

Player::Player(Machine& machine, AudioSink& sink, const DataFiles* files)
    : machine_(machine), sink_(sink), files_(files), state_(std::make_unique<State>()) {
  state_->xmp = xmp_create_context();
}

Player::~Player() {
  PlayerFree();
  if (state_->xmp) xmp_free_context(state_->xmp);
}

void Player::PlayerDetect(uint8_t& device, uint16_t& port, uint8_t& irq, uint8_t& dma) {
  DetectSoundDevice(std::getenv("ULTRASND"), std::getenv("BLASTER"), std::getenv("DAC"), device,
                    port, irq, dma);
}

bool Player::PlayerLoad(const char* name) {
  PlayerFree();
  State& s = *state_;
  if (!s.xmp || name == nullptr) return false;
  if (!ReadModuleFile(name, files_, s.module)) {
    s.module.clear();
    return false;
  }
  if (!LoadModule(s.xmp, s.module)) {
    s.module.clear();
    return false;
  }
  s.phase = PlayerPhase::kLoaded;
  return true;
}

bool Player::PlayerInit(int rate_hundreds_hz, uint8_t, uint16_t, uint8_t) {
  State& s = *state_;
  if (s.phase != PlayerPhase::kLoaded && s.phase != PlayerPhase::kReady) return false;
  const int rate_hz = rate_hundreds_hz * 100;
  if (rate_hz < XMP_MIN_SRATE || rate_hz > XMP_MAX_SRATE) return false;
  s.rate_hz = rate_hz;
  s.output_open = sink_.Open(rate_hz);
  s.slice.assign(static_cast<std::size_t>(rate_hz / 1000 * kSliceMs) * 2, 0);
  s.phase = PlayerPhase::kReady;
  return s.output_open;
}

void Player::PlayerStart() {
  State& s = *state_;
  if (s.phase != PlayerPhase::kReady && s.phase != PlayerPhase::kStopped) return;
  if (s.started_once) xmp_end_player(s.xmp);
  if (xmp_start_player(s.xmp, s.rate_hz, 0) != 0) return;
  s.started_once = true;
  s.phase = PlayerPhase::kPlaying;
  if (s.output_open) sink_.Start();
}

void Player::PlayerSetVolume(int volume) {
  state_->volume = volume < 0 ? kFullVolume : std::min(volume, kFullVolume);
}

void Player::PlayerStop() {
  State& s = *state_;
  if (s.phase != PlayerPhase::kPlaying) return;
  if (s.output_open) sink_.Stop();
  s.phase = PlayerPhase::kStopped;
}

void Player::PlayerFree() {
  State& s = *state_;
  PlayerStop();
  if (s.phase == PlayerPhase::kEmpty) return;
  if (s.started_once) xmp_end_player(s.xmp);
  xmp_release_module(s.xmp);
  s.started_once = false;
  s.module.clear();
  s.module.shrink_to_fit();
  s.phase = PlayerPhase::kEmpty;
}

void Player::PlayerPoll() {
  State& s = *state_;
  machine_.DisableInterrupts();
  if (s.phase == PlayerPhase::kPlaying && s.output_open) {
    const int slice_frames = static_cast<int>(s.slice.size() / 2);
    const int64_t queued = sink_.FramesQueued();
    const int64_t room = int64_t{kSlicesAhead} * slice_frames - queued;
    // A slice the output has started on counts as used up, so that five whole slices always
    // wait behind the one playing: the longest regular gap between polls is about 50 ms.
    const int64_t count =
        std::clamp<int64_t>((room + slice_frames - 1) / slice_frames, 0, kSlicesAhead);
    for (int64_t n = 0; n < count; ++n) {
      const int bytes = static_cast<int>(s.slice.size() * sizeof(int16_t));
      if (xmp_play_buffer(s.xmp, s.slice.data(), bytes, 0) != 0) {
        std::fill(s.slice.begin(), s.slice.end(), int16_t{0});
      }
      if (s.volume != kFullVolume) {
        for (int16_t& sample : s.slice)
          sample = static_cast<int16_t>(sample * s.volume / kFullVolume);
      }
      sink_.Queue(s.slice.data(), slice_frames);
    }
  }
  machine_.EnableInterrupts();
}

bool Player::Playing() const {
  return state_->phase == PlayerPhase::kPlaying;
}

int Player::Volume() const {
  return state_->volume;
}

}  // namespace vz
