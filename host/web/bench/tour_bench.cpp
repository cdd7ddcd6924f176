// tour_bench: what the page's way of yielding costs the program. The whole tour
// (issue/tour.keys) runs headless on emulated time in WebAssembly, built twice: as it is, and
// with asyncify and a yield to the event loop every 30 ms of work, as the page's fixed clock
// does. Prints the work time, not counting the time spent waiting in the yields.
//
//   node tour_bench_plain.js ISSUE_DIR TOUR      node tour_bench_yielding.js ISSUE_DIR TOUR
#include <emscripten.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "host/audio/null_audio_sink.h"
#include "host/headless/headless.h"
#include "machine/machine.h"
#include "machine/program_end.h"
#include "shell/program.h"
#include "shell/viewer.h"

namespace {

// The headless front end, giving the event loop its turn now and then when built to yield.
class YieldingFrontEnd : public vz::FrontEnd {
 public:
  explicit YieldingFrontEnd(vz::HeadlessOptions options) : headless_(std::move(options)) {}
  void OnFrame(vz::Machine& machine, const vz::Frame& frame) override {
    headless_.OnFrame(machine, frame);
#if VORTZINE_BENCH_YIELDS
    constexpr double kSliceMs = 30;
    const double now = emscripten_get_now();
    if (now - slice_start_ms_ >= kSliceMs) {
      work_ms_ += now - slice_start_ms_;
      emscripten_sleep(0);
      ++yields_;
      slice_start_ms_ = emscripten_get_now();
    }
#endif
  }
  void OnKeyRequest(vz::Machine& machine) override {
    headless_.OnKeyRequest(machine);
  }

  void Start() {
    slice_start_ms_ = emscripten_get_now();
  }
  double Finish() {
    return work_ms_ += emscripten_get_now() - slice_start_ms_;
  }
  int yields() const {
    return yields_;
  }

 private:
  vz::HeadlessFrontEnd headless_;
  double slice_start_ms_ = 0;
  double work_ms_ = 0;
  int yields_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tour_bench ISSUE_DIR TOUR\n");
    return 2;
  }
  std::string error;
  auto script = vz::LoadKeyScript(argv[2], &error);
  if (!script || ::chdir(argv[1]) != 0) {
    std::fprintf(stderr, "tour_bench: %s\n", script ? "no issue directory" : error.c_str());
    return 2;
  }
  YieldingFrontEnd front_end(vz::HeadlessOptions{*script, 1000, -1, nullptr});
  vz::Machine pc(front_end, vz::MachineOptions{vz::ClockKind::kVirtual, true});
  vz::NullAudioSink sink(pc);
  int exit_code = -1;
  front_end.Start();
  {
    vz::Program program(pc, sink);
    try {
      vz::RunShow(pc, program, vz::Show{});
    } catch (const vz::ProgramEnd& end) {
      exit_code = end.exit_code;
    } catch (const vz::RunStopped&) {
    }
  }
  const double work_ms = front_end.Finish();
  const double emulated_s = static_cast<double>(pc.NowNs()) / 1e9;
  std::printf(
      "%s: the tour, %.1f emulated s in %.1f ms of work (%d yields, exit code %d): %.0f "
      "emulated s per s\n",
      VORTZINE_BENCH_YIELDS ? "yielding (asyncify)" : "plain", emulated_s, work_ms,
      front_end.yields(), exit_code, emulated_s / (work_ms / 1000));
  return 0;
}
