// display_bench: the host CPU the display effects cost on emulated time (virtual clock, no
// output), per fade, per raster-bar frame and per marquee step.
//
//   display_bench
#include <cstdio>
#include <ctime>

#include "display/effects.h"
#include "display/palette.h"
#include "host/audio/null_audio_sink.h"
#include "host/audio/player.h"
#include "machine/beam.h"
#include "machine/front_end.h"
#include "machine/machine.h"
#include "output/ansi_terminal.h"
#include "output/pipe_writer.h"
#include "output/remote_link.h"
#include "reference_work.h"

namespace {

// CPU time of the calling thread alone, so work on other threads is not in it. Only the difference
// of two readings has a meaning.
int64_t ThreadCpuNs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  // Widened before the multiplication, so the product is taken in 64 bits whatever the width of
  // time_t.
  return int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

// Shows nothing; a key arrives once emulated time passes `key_at_ns`.
class QuietFrontEnd : public vz::FrontEnd {
 public:
  void OnFrame(vz::Machine&, const vz::Frame&) override { ++frames; }
  // The machine asks here for a key; the answer depends on its virtual clock, not on host time.
  void OnKeyRequest(vz::Machine& machine) override {
    if (key_at_ns >= 0 && machine.NowNs() >= key_at_ns) {
      machine.PushKey(vz::CharKey(' '));
      // Disarms the key, so it is pushed once however often the machine asks again.
      key_at_ns = -1;
    }
  }
  // In emulated nanoseconds on the machine's own clock; negative means no key comes.
  int64_t key_at_ns = -1;
  uint64_t frames = 0;
};

// Members are built in this order and destroyed in reverse, and each takes references to ones
// above it, so the order must stay.
struct Bench {
  QuietFrontEnd front;
  vz::Machine pc{front, vz::MachineOptions{}};
  vz::NullAudioSink sink{pc};
  vz::Player player{pc, sink};
  vz::Palette palette{pc, player};
  vz::RemoteLink remote{pc};
  vz::AnsiTerminal ansi{pc, remote};
  vz::PipeWriter writer{pc, ansi, remote};
  vz::Effects effects{pc, player, palette, writer};
};

// `units` is how many fades, frames or steps the CPU time is shared among; it and `emulated_ns`
// must not be zero, as both divide.
void Report(const char* what, int64_t cpu_ns, int64_t emulated_ns, double units, const char* unit,
            double reference_us) {
  const double us = static_cast<double>(cpu_ns) / units / 1000.0;
  std::printf("%-34s %10.1f us CPU per %-8s %8.3f%% of emulated time\n", what, us, unit,
              100.0 * static_cast<double>(cpu_ns) / static_cast<double>(emulated_ns));
  // The last figure is the cost of one unit over the reference loop's time: 50 us against 200 us
  // prints 0.2500.
  std::printf("= display_vs_reference %s | %.1f us a %s | reference loop %.1f us | %.4f\n", what,
              us, unit, reference_us, us / reference_us);
}

}  // namespace

int main() {
  const double reference_us = vz::bench::ReferenceWorkUs();
  std::printf("reference: a fixed busy loop takes %.1f us\n", reference_us);
  {
    // Each measurement has its own machine, built before the clocks are read, so set-up cost stays
    // out.
    Bench b;
    constexpr int kFades = 200;
    const int64_t t0 = b.pc.NowNs();
    const int64_t c0 = ThreadCpuNs();
    for (int i = 0; i < kFades; ++i) {
      b.palette.FadeOut(0);
      b.palette.FadeIn(0);
    }
    // Each turn fades twice, so 200 turns count as 400 fades.
    Report("FadeOut + FadeIn (delay 0)", ThreadCpuNs() - c0, b.pc.NowNs() - t0, 2.0 * kFades,
           "fade", reference_us);
  }
  {
    Bench b;
    constexpr int64_t kIntroFrames = 5000;
    // The key that ends the bars, due after 5000 frames of emulated time.
    b.front.key_at_ns = kIntroFrames * vz::kFrameNs;
    const int64_t t0 = b.pc.NowNs();
    const int64_t c0 = ThreadCpuNs();
    b.effects.RasterBars();
    Report("RasterBars (flash-in, bars)", ThreadCpuNs() - c0, b.pc.NowNs() - t0,
           static_cast<double>(b.front.frames), "frame", reference_us);
  }
  {
    Bench b;
    constexpr int64_t kMarqueeMs = 60'000;
    b.front.key_at_ns = kMarqueeMs * 1'000'000;
    const int64_t t0 = b.pc.NowNs();
    const int64_t c0 = ThreadCpuNs();
    b.effects.Marquee(25, 1, 79, 14, 30, "A marquee text that scrolls along the bottom line.  ");
    // Read once, since it gives both the share of emulated time and the number of steps.
    const int64_t emulated = b.pc.NowNs() - t0;
    // A step of 30 ms ends at the next retrace: three frames each.
    Report("Marquee (30 ms per step)", ThreadCpuNs() - c0, emulated,
           static_cast<double>(emulated) / (3.0 * vz::kFrameNs), "step", reference_us);
  }
  return 0;
}
