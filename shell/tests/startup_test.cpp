// The start-up sequence on emulated time: the intro, the backdrop and the music's start.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "display/screen_images.h"
#include "host/audio/null_audio_sink.h"
#include "machine/program_end.h"
#include "shell/program.h"
#include "testing/test_files.h"
#include "testing/test_machine.h"

namespace vz {
namespace {

// Runs the program in a directory of its own that holds the issue's MAGMUSIC.0.
class StartUp : public ::testing::Test {
 protected:
  void SetUp() override {
    old_dir_ = std::filesystem::current_path();
    std::filesystem::copy_file(std::filesystem::path(VZ_ISSUE_DIR) / "MAGMUSIC.0",
                               dir_.File("MAGMUSIC.0"));
    std::filesystem::current_path(dir_.path());
  }
  void TearDown() override { std::filesystem::current_path(old_dir_); }

  std::filesystem::path old_dir_;
  testing::TempDir dir_;
};

struct FrameNote {
  std::size_t palette_writes = 0;
  bool playing = false;
};

// Notes every frame and stops the run once the program has read its key and some frames passed.
class NotingFrontEnd : public testing::ManualFrontEnd {
 public:
  void OnFrame(Machine& machine, const Frame& frame) override {
    ManualFrontEnd::OnFrame(machine, frame);
    notes.push_back(FrameNote{frame.dac_writes.size(), program && program->player().Playing()});
    if (machine.LastKeyReadNs() > 0 && ++frames_after_key > 200) machine.RequestStop();
  }

  Program* program = nullptr;
  std::vector<FrameNote> notes;
  int frames_after_key = 0;
};

TEST_F(StartUp, KeyDuringLoadEndsTheIntroAfterOneFrame) {
  NotingFrontEnd front;
  Machine pc(front, MachineOptions{});
  NullAudioSink sink{pc};
  front.pending.push_back(CharKey(' '));  // pressed while the music loads
  Program program(pc, sink);
  front.program = &program;
  EXPECT_THROW(program.Run(), RunStopped);

  // Fade out, flash in, one bar frame, fade out, fade in: palette runs of 256 writes, and the
  // bar's 128 lines and its closing write.
  std::vector<std::size_t> runs;
  std::size_t last_silent_run = 0;
  for (std::size_t f = 0; f < front.notes.size(); ++f) {
    const FrameNote& n = front.notes[f];
    if (n.palette_writes == 0) continue;
    runs.push_back(n.palette_writes);
    if (!n.playing) last_silent_run = runs.size();
  }
  std::vector<std::size_t> expected(64 * 2, 256);
  expected.push_back(129);
  expected.insert(expected.end(), 64 * 2, 256);
  EXPECT_EQ(runs, expected);
  // The music is silent through the intro and starts right after the last step of the fade-in.
  EXPECT_EQ(last_silent_run, runs.size() - 1);
  EXPECT_TRUE(program.player().Playing());

  EXPECT_EQ(pc.dac(), program.palette().SavedPalette());
  // The backdrop, under the menu bar on row 1 and the marquee on row 25.
  EXPECT_EQ(std::memcmp(pc.TextScreen() + 160, MenuBackdrop().cells + 160, 23 * 160), 0);
  EXPECT_FALSE(pc.GetCursorShape().Visible());
  EXPECT_EQ(AdapterRows(program.adapter()), 25);
}

}  // namespace
}  // namespace vz
