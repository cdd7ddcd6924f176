// vortzine: the program's entry. Picks a front end, runs the magazine, cleans up.
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/headless.h"
#include "platform/machine.h"
#include "platform/music/audio_sink.h"
#include "platform/program_end.h"
#include "platform/report.h"
#include "platform/screen_dump.h"
#include "shell/command_line.h"
#include "shell/program.h"
#include "shell/run_window.h"

namespace {

bool ReadWholeFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

int RunHeadless(const vz::CommandLine& cl) {
  vz::HeadlessOptions options;
  options.idle_ms = cl.idle_ms;
  options.max_ms = cl.max_ms;
  if (!cl.keys_path.empty()) {
    std::string text, error;
    if (!ReadWholeFile(cl.keys_path, text)) {
      std::fprintf(stderr, "vortzine: cannot read key script %s\n", cl.keys_path.c_str());
      return 2;
    }
    auto script = vz::ParseKeyScript(text, &error);
    if (!script) {
      std::fprintf(stderr, "vortzine: %s: %s\n", cl.keys_path.c_str(), error.c_str());
      return 2;
    }
    options.script = std::move(*script);
  }
  vz::HeadlessFrontEnd front_end(std::move(options));
  vz::Machine pc(front_end, vz::MachineOptions{vz::ClockKind::kVirtual, true});
  vz::AudioSink sink;
  vz::RunReport report;
  {
    vz::Program program(pc, sink);
    try {
      program.Run();
    } catch (const vz::ProgramEnd& end) {
      report.ended = true;
      report.exit_code = end.exit_code;
    } catch (const vz::RunStopped&) {
    }
  }
  const vz::Frame last = pc.SnapshotFrame();
  report.emulated_ms = pc.NowNs() / 1'000'000;
  report.frames = front_end.frames_seen();
  report.rows = last.rows;
  report.cursor_column = last.cursor_column;
  report.cursor_row = last.cursor_row;
  report.palette = pc.dac();
  std::string error;
  if (!cl.screen_path.empty() && !vz::WriteScreenFile(cl.screen_path, last, &error)) {
    std::fprintf(stderr, "vortzine: %s\n", error.c_str());
    return 2;
  }
  if (!cl.report_path.empty() && !vz::WriteReport(cl.report_path, report, &error)) {
    std::fprintf(stderr, "vortzine: %s\n", error.c_str());
    return 2;
  }
  return report.exit_code.value_or(0);
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  auto cl = vz::ParseCommandLine(argc, argv, &error);
  if (!cl) {
    std::fprintf(stderr, "vortzine: %s\n", error.c_str());
    return 2;
  }
  if (cl->front_end == vz::FrontEndKind::kHeadless) return RunHeadless(*cl);
  if (cl->front_end == vz::FrontEndKind::kWindow) {
    vz::AudioSink sink;
    return vz::RunWindow(*cl, sink);
  }
  std::fprintf(stderr, "vortzine: the terminal front end is not built yet; use --headless\n");
  return 2;
}
