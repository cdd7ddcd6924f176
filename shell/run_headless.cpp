/*
 * Plays one show on a virtual clock with a null audio sink, then turns what the front end, the
 * machine and the sink counted into the requested files and an exit code. Outputs opened before
 * the run end it at once when they fail. Failures after the run are gathered instead, so the
 * remaining files are still tried.
 */
#include "shell/run_headless.h"

#include <memory>
#include <string>
#include <utility>

#include "formats/cast_recorder.h"
#include "host/audio/null_audio_sink.h"
#include "host/headless/headless.h"
#include "host/headless/report.h"
#include "machine/exit_status.h"
#include "machine/machine.h"
#include "shell/error_line.h"
#include "shell/run_program.h"
#include "shell/screen_files.h"

namespace vz {

int RunHeadless(const CommandLine& cl, const Show& show, const KeyScript& script,
                const Issue& issue, RemoteLineDriver* line) {
  HeadlessOptions options;
  options.idle_ms = cl.idle_ms;
  options.max_ms = cl.max_ms;
  options.script = script;
  CastRecorder cast;
  std::string error;
  if (!cl.record_path.empty()) {
    if (!cast.Create(cl.record_path, &error)) return Failed(error);
    options.cast = &cast;
  }
  HeadlessFrontEnd front_end(std::move(options));
  // The second option is the one the other front ends fill from CanShow50Lines(); with no real
  // display to ask, 50 lines are always allowed here.
  Machine pc(front_end, MachineOptions{ClockKind::kVirtual, true});
  // The sink outlives the program (and its player); it is finished before the report is made.
  auto sink = std::make_unique<NullAudioSink>(pc);
  if (!cl.wav_path.empty() && !sink->RecordTo(cl.wav_path, &error)) return Failed(error);
  RunReport report;
  const ProgramOutcome outcome = RunProgram(pc, *sink, issue, show, line);
  report.ended = outcome.ended;
  // Left unset when a limit stopped the run, in which case the return at the end falls back to
  // kExitNormal.
  if (outcome.ended) report.exit_code = outcome.exit_code;
  // Every output is finished and written, each that fails with its line; any failure is
  // kExitBadInput.
  bool all_written = true;
  // The argument is evaluated before the body runs, so `error` already holds the line of the call
  // that just failed.
  const auto written = [&](bool ok) {
    if (ok) return;
    PrintErrorLine(error);
    all_written = false;
  };
  written(sink->FinishRecording(&error));
  report.extra.emplace_back("audio_frames_played", std::to_string(sink->FramesPlayed()));
  report.extra.emplace_back("audio_starved_ms", std::to_string(sink->StarvedMs()));
  report.extra.emplace_back("bells", std::to_string(pc.Bells()));
  sink.reset();
  // One snapshot serves the recording, the report and the screen file, so the three agree.
  const Frame last = pc.SnapshotFrame();
  front_end.FinishCast(last);
  written(cast.Close(&error));
  report.emulated_ms = pc.NowNs() / 1'000'000;
  report.frames = front_end.frames_seen();
  report.rows = last.rows;
  report.cursor_column = last.cursor_column;
  report.cursor_row = last.cursor_row;
  report.palette = pc.dac();
  if (!cl.screen_path.empty()) written(WriteScreenFile(cl.screen_path, last, &error));
  // The report keeps the program's own exit code even when an earlier output failed; only the
  // returned code changes.
  if (!cl.report_path.empty()) written(WriteReport(cl.report_path, report, &error));
  return all_written ? report.exit_code.value_or(kExitNormal) : kExitBadInput;
}

}  // namespace vz
