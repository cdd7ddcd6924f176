// The web edition's entry: the magazine on the page's front end, run again each time the reader
// asks for it once it has ended. The issue is the one beside the page: a built issue when the
// site has its tables file (VORTZINE.TAB), else issue 1 as built in, with the data files the
// page fetched. The page passes its options as a command line: `--keys FILE`
// (a key script the page wrote), and for its tests `--headless` (a fixed clock: emulated time as
// fast as the page allows, the run stopping as a headless one does) with `--idle-ms` and
// `--max-ms`.
#include <cstdio>
#include <memory>
#include <optional>

#include "host/audio/null_audio_sink.h"
#include "host/files/host_folder_files.h"
#include "host/headless/headless.h"
#include "host/headless/key_feeder.h"
#include "host/web/page.h"
#include "host/web/web_audio_sink.h"
#include "host/web/web_front_end.h"
#include "issue_folder/tables_file.h"
#include "machine/exit_status.h"
#include "machine/machine.h"
#include "shell/command_line.h"
#include "shell/menu_texts.h"
#include "shell/run_program.h"
#include "shell/viewer.h"

namespace {

// One run of the magazine, to its end; gives its exit code.
int RunMagazine(const vz::CommandLine& cl, const vz::KeyScript& script, const vz::Issue& issue) {
  const bool fixed_clock = cl.front_end == vz::FrontEndKind::kHeadless;
  std::optional<vz::HeadlessFrontEnd> driver;
  if (fixed_clock) driver.emplace(vz::HeadlessOptions{script, cl.idle_ms, cl.max_ms, nullptr});
  vz::WebFrontEnd web(driver ? &*driver : nullptr);
  // A script in a live page plays itself while the reader's own keys still work.
  vz::ScriptedFrontEnd scripted(web, fixed_clock ? vz::KeyScript{} : script);
  vz::Machine pc(scripted, vz::MachineOptions{vz::ClockKind::kVirtual, true});
  // With a fixed clock nothing is heard: emulated time does not run at the speed of sound.
  std::unique_ptr<vz::AudioSink> sink;
  if (fixed_clock) {
    sink = std::make_unique<vz::NullAudioSink>(pc);
  } else {
    sink = std::make_unique<vz::WebAudioSink>(pc);
  }
  vz::page::ShowRunState("running", 0, 0, 0);
  const vz::ProgramOutcome outcome = vz::RunProgram(pc, *sink, issue, vz::Show{}, nullptr);
  // A fixed-clock run that did not end was stopped at a limit.
  const char* state = outcome.ended ? "ended" : "stopped";
  const int exit_code = outcome.exit_code;
  const vz::Frame last = pc.SnapshotFrame();
  web.ShowLastScreen(last);
  vz::page::ShowRunState(state, exit_code, static_cast<double>(pc.NowNs()) / 1e6,
                         web.frames_seen());
  if (!fixed_clock) web.WaitForReadAgain(last);
  return exit_code;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  auto cl = vz::ParseCommandLine(argc, argv, &error);
  vz::KeyScript script;
  if (cl && !cl->keys_path.empty()) {
    if (auto loaded = vz::LoadKeyScript(cl->keys_path, &error)) {
      script = std::move(*loaded);
    } else {
      cl.reset();
    }
  }
  // A damaged tables file never starts, as in every edition.
  std::unique_ptr<vz::HeldIssue> held;
  if (cl) held = vz::LoadTablesFile(".", vz::HostFolderFiles{}, &error);
  if (!cl || !error.empty()) {
    std::fprintf(stderr, "vortzine: %s\n", error.c_str());
    vz::page::ShowRunState("refused", vz::kExitBadInput, 0, 0);
    return vz::kExitBadInput;
  }
  const vz::Issue& issue = held ? held->issue() : vz::BuiltInIssue();
  for (;;) {
    const int exit_code = RunMagazine(*cl, script, issue);
    if (cl->front_end == vz::FrontEndKind::kHeadless) return exit_code;
  }
}
