// A whole magazine session, headless on emulated time, in a directory of its own: the issue's
// files (or fixtures) in it, a key script, and the machine kept for looking at afterwards.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "host/audio/null_audio_sink.h"
#include "host/audio/tests/music_test_support.h"
#include "host/headless/headless.h"
#include "machine/machine.h"
#include "machine/program_end.h"
#include "shell/menu_texts.h"
#include "shell/program.h"

namespace vz::testing {

struct SessionFiles {
  bool music = true;          // MAGMUSIC.0 and MAGMUSIC.1 of the issue
  bool articles = true;       // the issue's VORTZINE.DAT
  std::string articles_text;  // when not empty, VORTZINE.DAT holds this instead
  // Runs in the session's directory before the program starts: damaged or odd files.
  std::function<void(const TempDir&)> prepare;
  // Runs whenever the program looks for a key: changes to the files while it runs.
  std::function<void(Machine&, const TempDir&)> on_key_request;
  // Sees every frame the machine publishes (animations looked at frame by frame); may press
  // Ctrl-Break or keys at a moment the frames show.
  std::function<void(Machine&, const Frame&)> on_frame;
  // Another issue than the built-in one (it holds its own data files).
  const Issue* issue = nullptr;
};

// The headless front end, with a look at the machine each time the program looks for a key
// and at each frame.
class HookedFrontEnd : public FrontEnd {
 public:
  HookedFrontEnd(HeadlessOptions options, std::function<void(Machine&)> hook,
                 std::function<void(Machine&, const Frame&)> frame_hook)
      : headless_(std::move(options)), hook_(std::move(hook)), frame_hook_(std::move(frame_hook)) {}
  void OnFrame(Machine& machine, const Frame& frame) override {
    if (frame_hook_) frame_hook_(machine, frame);
    headless_.OnFrame(machine, frame);
  }
  void OnKeyRequest(Machine& machine) override {
    if (hook_) hook_(machine);
    headless_.OnKeyRequest(machine);
  }
  void OnBell() override { headless_.OnBell(); }

 private:
  HeadlessFrontEnd headless_;
  std::function<void(Machine&)> hook_;
  std::function<void(Machine&, const Frame&)> frame_hook_;
};

class Session {
 public:
  Session(const std::string& keys, const SessionFiles& files = {}, int64_t idle_ms = 1000)
      : front_(Options(keys, idle_ms), Hook(files.on_key_request), files.on_frame),
        pc_(front_, MachineOptions{ClockKind::kVirtual, true}) {
    if (files.music) {
      Copy("MAGMUSIC.0");
      Copy("MAGMUSIC.1");
    }
    if (!files.articles_text.empty()) {
      std::ofstream(dir_.File("VORTZINE.DAT"), std::ios::binary) << files.articles_text;
    } else if (files.articles) {
      Copy("VORTZINE.DAT");
    }
    if (files.prepare) files.prepare(dir_);
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    {
      NullAudioSink sink(pc_);
      {
        Program program(pc_, sink, files.issue ? *files.issue : BuiltInIssue());
        try {
          program.Run();
        } catch (const ProgramEnd& end) {
          ended_ = true;
          exit_code_ = end.exit_code;
          playing_at_end_ = program.player().Playing();
        } catch (const RunStopped&) {
        }
      }
      sink.CatchUp();
      starved_ms_ = sink.StarvedMs();
    }
    std::filesystem::current_path(before);
  }

  Machine& pc() { return pc_; }
  bool ended() const { return ended_; }
  int exit_code() const { return exit_code_; }
  int64_t starved_ms() const { return starved_ms_; }
  // Whether the music still played when the program ended.
  bool playing_at_end() const { return playing_at_end_; }
  const TempDir& dir() const { return dir_; }
  int64_t emulated_ms() const { return pc_.NowNs() / 1'000'000; }

  // The characters of a row, from column `from` to `to`.
  std::string Row(int row, int from = 1, int to = 80) const {
    std::string s;
    for (int c = from; c <= to; ++c) s += static_cast<char>(pc_.CharAt(c, row));
    return s;
  }
  uint8_t Attr(int column, int row) const { return pc_.AttrAt(column, row); }

 private:
  static HeadlessOptions Options(const std::string& keys, int64_t idle_ms) {
    HeadlessOptions options;
    std::string error;
    auto script = ParseKeyScript(keys, &error);
    EXPECT_TRUE(script) << error;
    if (script) options.script = std::move(*script);
    options.idle_ms = idle_ms;
    options.max_ms = 30 * 60 * 1000;  // a runaway session stops after half an hour
    return options;
  }
  std::function<void(Machine&)> Hook(std::function<void(Machine&, const TempDir&)> hook) {
    if (!hook) return nullptr;
    return [this, hook = std::move(hook)](Machine& pc) { hook(pc, dir_); };
  }
  void Copy(const char* name) {
    std::filesystem::copy_file(std::string(VZ_ISSUE_DIR) + "/" + name, dir_.File(name));
  }

  TempDir dir_;  // made before the front end, whose hook sees it
  HookedFrontEnd front_;
  Machine pc_;
  bool ended_ = false;
  bool playing_at_end_ = false;
  int exit_code_ = -1;
  int64_t starved_ms_ = 0;
};

}  // namespace vz::testing
