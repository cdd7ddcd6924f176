// Any bytes as MAGMUSIC.0: the player loads, prepares and starts them and plays a little. A
// module that does not load leaves the player silent; one that loads plays without harm.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "host/audio/null_audio_sink.h"
#include "host/audio/player.h"
#include "testing/fuzz_scratch.h"
#include "testing/test_machine.h"

namespace {

void PlayTheModule() {
  vz::testing::TestPc t;
  vz::NullAudioSink sink(t.pc);
  vz::Player player(t.pc, sink);
  uint8_t device = 5, irq = 0, dma = 0;
  uint16_t port = 260;
  player.PlayerDetect(device, port, irq, dma);
  const bool loaded = player.PlayerLoad("MAGMUSIC.0");
  player.PlayerInit(220, device, port, irq);
  player.PlayerStart();
  player.PlayerSetVolume(255);
  // Half a second of music, polled every 20 ms as the magazine's loops do.
  for (int i = 0; i < 25; ++i) {
    t.pc.DelayMs(20);
    player.PlayerPoll();
  }
  sink.CatchUp();
  if (!loaded && (player.Playing() || sink.FramesPlayed() != 0)) std::abort();
  player.PlayerStop();
  player.PlayerFree();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const vz::fuzz::ScratchFolder folder;
  folder.Run("MAGMUSIC.0", data, size, [] { PlayTheModule(); });
  return 0;
}
