// The program on a thread of its own, as the window runs it: every way out, including a
// failure nobody expected, ends the thread with an outcome and tells the front end.
#include "shell/machine_thread.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <thread>

#include "host/audio/no_audio_sink.h"
#include "host/headless/headless.h"
#include "machine/machine.h"
#include "testing/test_files.h"

namespace vz {
namespace {

// A front end whose display goes away at the fifth frame.
class FailingFrontEnd : public FrontEnd {
 public:
  void OnFrame(Machine&, const Frame&) override {
    if (++frames_ == 5) throw std::runtime_error("the display went away");
  }
  void OnKeyRequest(Machine&) override {}

 private:
  int frames_ = 0;
};

// What the front end heard at the end, and what the thread gave back.
struct Ended {
  MachineOutcome outcome;
  int calls = 0;
  std::optional<Frame> last_screen;
  bool ctrl_break = false;
};

// Runs the program on its own thread in a directory with no issue in it (the program shows its
// missing-music line and ends), or with a MAGMUSIC.0 that is no module (it runs on, silent).
Ended RunInEmptyIssue(FrontEnd& front_end, const std::string& wav_name = "",
                      bool with_music = false) {
  const testing::TempDir dir;
  if (with_music) std::ofstream(dir.File("MAGMUSIC.0")) << "not a module";
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  const Show show;
  const KeyScript script;
  MachineRun run{MachineOptions{ClockKind::kVirtual, true}, &show, &script, ""};
  if (!wav_name.empty()) run.wav_path = wav_name[0] == '/' ? wav_name : dir.File(wav_name);
  NoAudioSink sink;
  Ended ended;
  std::thread machine_thread([&] {
    ended.outcome =
        RunMachine(front_end, sink, run, [&](const Frame* last_screen, bool ctrl_break) {
          ++ended.calls;
          if (last_screen) ended.last_screen = *last_screen;
          ended.ctrl_break = ctrl_break;
        });
  });
  machine_thread.join();
  std::filesystem::current_path(before);
  return ended;
}

std::string FirstRow(const Frame& frame) {
  std::string row;
  for (int column = 1; column <= kColumns; ++column) {
    row += static_cast<char>(frame.cells[Frame::Offset(column, 1)]);
  }
  return row.substr(0, row.find_last_not_of(' ') + 1);
}

TEST(MachineThread, AProgramThatEndsLeavesItsScreenAndItsExitCode) {
  HeadlessFrontEnd headless(HeadlessOptions{});
  const Ended ended = RunInEmptyIssue(headless);
  EXPECT_EQ(ended.calls, 1);
  EXPECT_FALSE(ended.outcome.failure);
  EXPECT_EQ(ended.outcome.error, "");
  EXPECT_EQ(ended.outcome.exit_code, 0);
  EXPECT_FALSE(ended.ctrl_break);
  ASSERT_TRUE(ended.last_screen);
  EXPECT_EQ(FirstRow(*ended.last_screen),
            "Cannot Find Music File! \"MAGMUSIC.0\" (MOD file) - Vortzine Will Not continue");
}

TEST(MachineThread, AWavFileThatCannotBeMadeIsAOneLineErrorAndNoScreen) {
  HeadlessFrontEnd headless(HeadlessOptions{});
  const Ended ended = RunInEmptyIssue(headless, "no-such-directory/heard.wav");
  EXPECT_EQ(ended.calls, 1);
  EXPECT_FALSE(ended.outcome.failure);
  EXPECT_NE(ended.outcome.error.find("cannot write"), std::string::npos) << ended.outcome.error;
  EXPECT_EQ(ended.outcome.exit_code, 2);
  EXPECT_FALSE(ended.last_screen);
}

TEST(MachineThread, AWavFileThatFillsUpIsAOneLineErrorAfterTheRun) {
  HeadlessFrontEnd headless(HeadlessOptions{});
  const Ended ended = RunInEmptyIssue(headless, "/dev/full");
  EXPECT_EQ(ended.outcome.error, "cannot write /dev/full: No space left on device");
  EXPECT_EQ(ended.outcome.exit_code, 2);
  ASSERT_TRUE(ended.last_screen) << "the program ran: its screen stays up";
  EXPECT_EQ(FirstRow(*ended.last_screen).substr(0, 23), "Cannot Find Music File!");
}

TEST(MachineThread, WhatNobodyExpectedComesBackToTheMainThread) {
  // Thrown from inside the running program; the thread ends as usual (no std::terminate) and
  // the window hears that there is no screen to keep.
  FailingFrontEnd failing;
  const Ended ended = RunInEmptyIssue(failing, "", /*with_music=*/true);
  EXPECT_EQ(ended.calls, 1);
  ASSERT_TRUE(ended.outcome.failure);
  EXPECT_FALSE(ended.last_screen);
  try {
    std::rethrow_exception(ended.outcome.failure);
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "the display went away");
  }
}

}  // namespace
}  // namespace vz
