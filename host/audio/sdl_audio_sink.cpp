// SDL2 audio: the device's callback only copies prepared frames out of a single-producer,
// single-consumer ring; everything else runs on the program's thread, except starting and
// ending SDL's audio, which the thread that made the sink does.
#include "host/audio/sdl_audio_sink.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "host/audio/player.h"
#include "host/sdl/sdl_library.h"

namespace vz {

namespace {

// ALSA prints its failures (no card, no default device) on stderr unless given a handler.
void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// Once SDL has loaded ALSA's library (its ALSA driver does), the library is told to keep its
// messages to itself.
void QuietenAlsa() {
  void* alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD);
  if (!alsa) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(::dlsym(alsa, "snd_lib_error_set_handler"))) {
    set(&IgnoreAlsaMessage);
  }
  ::dlclose(alsa);
}

class SdlAudioSink : public AudioSink {
 public:
  // Starts SDL's audio on the calling thread, which must be the one that runs SDL's video too
  // (the main thread), before any other thread uses SDL.
  SdlAudioSink() {
    if (!SdlLibrary()) return;  // no SDL here: silence, as without a device
    // SDL's messages about sound go nowhere while the sink lives; the rest go where they went.
    SdlLibrary()->SDL_LogGetOutputFunction(&usual_log_, &usual_log_data_);
    SdlLibrary()->SDL_LogSetOutputFunction(&SdlAudioSink::Log, this);
    // Signals belong to the front end.
    SdlLibrary()->SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    subsystem_up_ = SdlLibrary()->SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (subsystem_up_) QuietenAlsa();
  }
  ~SdlAudioSink() override {
    CloseDevice();
    if (!SdlLibrary()) return;
    if (subsystem_up_) SdlLibrary()->SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SdlLibrary()->SDL_LogSetOutputFunction(usual_log_, usual_log_data_);
  }
  SdlAudioSink(const SdlAudioSink&) = delete;
  SdlAudioSink& operator=(const SdlAudioSink&) = delete;

  bool Open(int rate_hz) override {
    if (device_ != 0 && rate_hz == rate_hz_) return true;
    CloseDevice();
    if (!subsystem_up_) return false;
    SDL_AudioSpec want{};
    want.freq = rate_hz;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = static_cast<Uint16>(SdlDeviceBufferFrames(rate_hz));
    want.callback = &SdlAudioSink::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // SDL converts to whatever the device wants.
    device_ = SdlLibrary()->SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) return false;
    rate_hz_ = rate_hz;
    // Room for the slices the player keeps ahead, and some to spare.
    ring_.assign(static_cast<std::size_t>(rate_hz / 1000 * kSliceMs * (kSlicesAhead + 3)) * 2, 0);
    read_.store(0);
    write_.store(0);
    return true;
  }

  int64_t FramesQueued() override {
    if (device_ == 0) return 0;
    return static_cast<int64_t>((write_.load() - read_.load()) / 2);
  }

  void Queue(const int16_t* samples, int frames) override {
    if (device_ == 0) return;
    const std::size_t count = static_cast<std::size_t>(frames) * 2;
    const std::size_t w = write_.load(std::memory_order_relaxed);
    const std::size_t room = ring_.size() - (w - read_.load(std::memory_order_acquire));
    const std::size_t n = std::min(count, room);
    for (std::size_t i = 0; i < n; ++i) ring_[(w + i) % ring_.size()] = samples[i];
    write_.store(w + n, std::memory_order_release);
  }

  void Start() override {
    if (device_ != 0) SdlLibrary()->SDL_PauseAudioDevice(device_, 0);
  }

  void Stop() override {
    if (device_ == 0) return;
    SdlLibrary()->SDL_PauseAudioDevice(device_, 1);
    SdlLibrary()->SDL_LockAudioDevice(device_);
    read_.store(write_.load());
    SdlLibrary()->SDL_UnlockAudioDevice(device_);
  }

 private:
  static void Callback(void* userdata, Uint8* stream, int len) {
    auto& self = *static_cast<SdlAudioSink*>(userdata);
    auto* out = reinterpret_cast<int16_t*>(stream);
    const std::size_t wanted = static_cast<std::size_t>(len) / sizeof(int16_t);
    const std::size_t r = self.read_.load(std::memory_order_relaxed);
    const std::size_t available = self.write_.load(std::memory_order_acquire) - r;
    const std::size_t n = std::min(wanted, available);
    for (std::size_t i = 0; i < n; ++i) out[i] = self.ring_[(r + i) % self.ring_.size()];
    std::memset(out + n, 0, (wanted - n) * sizeof(int16_t));
    self.read_.store(r + n, std::memory_order_release);
  }

  static void Log(void* userdata, int category, SDL_LogPriority priority, const char* message) {
    const auto& self = *static_cast<const SdlAudioSink*>(userdata);
    if (category == SDL_LOG_CATEGORY_AUDIO || !self.usual_log_) return;
    self.usual_log_(self.usual_log_data_, category, priority, message);
  }

  void CloseDevice() {
    if (device_ == 0) return;
    SdlLibrary()->SDL_PauseAudioDevice(device_, 1);
    SdlLibrary()->SDL_CloseAudioDevice(device_);
    device_ = 0;
  }

  SDL_LogOutputFunction usual_log_ = nullptr;
  void* usual_log_data_ = nullptr;
  bool subsystem_up_ = false;
  SDL_AudioDeviceID device_ = 0;
  int rate_hz_ = 0;
  std::vector<int16_t> ring_;
  std::atomic<std::size_t> read_{0};   // samples taken by the callback, ever
  std::atomic<std::size_t> write_{0};  // samples queued, ever
};

}  // namespace

int SdlDeviceBufferFrames(int rate_hz) {
  // A power of two where one lies between 40 and 50 ms (SDL's drivers like them best), else
  // 1/22 of a second.
  int frames = 1;
  while (frames * 2 * 20 <= rate_hz) frames *= 2;
  return frames * 25 >= rate_hz ? frames : rate_hz / 22;
}

std::unique_ptr<AudioSink> MakeSdlAudioSink() {
  return std::make_unique<SdlAudioSink>();
}

}  // namespace vz
