// A whole magazine session, headless on emulated time, in a directory of its own: the issue's
// files (or fixtures) in it, a key script, and the machine kept for looking at afterwards.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/headless.h"
#include "platform/machine.h"
#include "platform/music/null_audio_sink.h"
#include "platform/music/tests/music_test_support.h"
#include "platform/program_end.h"
#include "shell/program.h"

namespace vz::testing {

struct SessionFiles {
  bool music = true;          // MAGMUSIC.0 and MAGMUSIC.1 of the issue
  bool articles = true;       // the issue's VORTZINE.DAT
  std::string articles_text;  // when not empty, VORTZINE.DAT holds this instead
};

class Session {
 public:
  Session(const std::string& keys, const SessionFiles& files = {}, int64_t idle_ms = 1000)
      : front_(Options(keys, idle_ms)), pc_(front_, MachineOptions{ClockKind::kVirtual, true}) {
    if (files.music) {
      Copy("MAGMUSIC.0");
      Copy("MAGMUSIC.1");
    }
    if (!files.articles_text.empty()) {
      std::ofstream(dir_.File("VORTZINE.DAT"), std::ios::binary) << files.articles_text;
    } else if (files.articles) {
      Copy("VORTZINE.DAT");
    }
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    {
      NullAudioSink sink(pc_);
      {
        Program program(pc_, sink);
        try {
          program.Run();
        } catch (const ProgramEnd& end) {
          ended_ = true;
          exit_code_ = end.exit_code;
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
  void Copy(const char* name) {
    std::filesystem::copy_file(std::string(VZ_ISSUE_DIR) + "/" + name, dir_.File(name));
  }

  TempDir dir_;
  HeadlessFrontEnd front_;
  Machine pc_;
  bool ended_ = false;
  int exit_code_ = -1;
  int64_t starved_ms_ = 0;
};

}  // namespace vz::testing
