// Whole-program runs on emulated time with the headless front end and the null sink, as
// `vortzine --headless --wav` runs them: what is heard at start-up, and bad music files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>

#include "host/audio/null_audio_sink.h"
#include "host/audio/tests/music_test_support.h"
#include "host/headless/headless.h"
#include "machine/machine.h"
#include "machine/program_end.h"
#include "shell/program.h"

namespace vz {
namespace {

using testing::Loudness;
using testing::MsToFrames;
using testing::TempDir;
using testing::WavSound;

// An exit_code of -1 together with ended == false means that no ProgramEnd was caught; the run
// stopped in another way, as it does when the key script is used up.
struct SessionResult {
  bool ended = false;
  int exit_code = -1;
  int64_t emulated_ms = 0;
  int64_t frames_played = 0;
  int64_t starved_ms = 0;
  std::string first_row;
  WavSound heard;
};

// Runs the program in `dir` (its current directory) with a key script.
SessionResult RunSession(const TempDir& dir, const std::string& keys, int64_t idle_ms) {
  // The current directory belongs to the whole process, so it is saved here and put back before
  // returning; the caller's TempDir outlives the call.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  HeadlessOptions options;
  std::string error;
  options.script = *ParseKeyScript(keys, &error);
  options.idle_ms = idle_ms;
  HeadlessFrontEnd front_end(std::move(options));
  Machine pc(front_end, MachineOptions{ClockKind::kVirtual, true});
  SessionResult result;
  {
    // The sink lives in a block of its own so that it is destroyed before ReadWav opens heard.wav
    // further down.
    auto sink = std::make_unique<NullAudioSink>(pc);
    EXPECT_TRUE(sink->RecordTo(dir.File("heard.wav"), nullptr));
    {
      // Program holds on to the sink by reference, so the inner block ends it first; the sink is
      // then still there to be caught up and asked for its counts.
      Program program(pc, *sink);
      // Two ways out by exception: ProgramEnd is the program's own exit and carries a code, while
      // RunStopped is the end of the scripted run and leaves the result's defaults standing.
      try {
        program.Run();
      } catch (const ProgramEnd& end) {
        result.ended = true;
        result.exit_code = end.exit_code;
      } catch (const RunStopped&) {
      }
    }
    // Brings the sink up to the machine's present time; the counts read below would otherwise
    // leave out the last stretch.
    sink->CatchUp();
    result.frames_played = sink->FramesPlayed();
    result.starved_ms = sink->StarvedMs();
  }
  // Whole milliseconds, rounded down: 7000.9 ms gives 7000. Checks against the recording's length
  // must therefore allow one millisecond more.
  result.emulated_ms = pc.NowNs() / 1'000'000;
  for (int c = 1; c <= 80; ++c) result.first_row += static_cast<char>(pc.CharAt(c, 1));
  result.heard = testing::ReadWav(dir.File("heard.wav"));
  std::filesystem::current_path(before);
  return result;
}

void CopyModule(const TempDir& dir) {
  std::filesystem::copy_file(std::string(VZ_ISSUE_DIR) + "/MAGMUSIC.0", dir.File("MAGMUSIC.0"));
}

// The key waits 2000 ms and the run idles 5000 ms after it, which gives the floor of 7000 ms; the
// time before the program first looks for a key comes on top.
TEST(MusicSession, SilentIntroThenMusicWithoutStarving) {
  TempDir dir;
  CopyModule(dir);
  const SessionResult r = RunSession(dir, "+2000 enter", 5000);
  EXPECT_FALSE(r.ended);
  EXPECT_GE(r.emulated_ms, 7000);
  const WavSound& w = r.heard;
  // The report's milliseconds are whole ones; the fades end on frame boundaries between them.
  ASSERT_GE(w.Frames(), MsToFrames(w, r.emulated_ms));
  ASSERT_LE(w.Frames(), MsToFrames(w, r.emulated_ms + 1));
  // The intro waits for its key in silence: the fade and the flash before the bars (1.8 s), the
  // bars until the key 2 s after they first look for one, the fades to the backdrop (1.8 s).
  // The music starts after those, at about 5.7 s.
  EXPECT_EQ(Loudness(w, 0, MsToFrames(w, 5600)), 0);
  // Checks the seconds from 6 to 7 and from 7 to 8 separately, so that a gap in one is not hidden
  // by the loudness of the other.
  for (int64_t second = 6; second < 8; ++second) {
    EXPECT_GT(Loudness(w, MsToFrames(w, second * 1000), MsToFrames(w, (second + 1) * 1000)), 500)
        << "second " << second;
  }
  EXPECT_EQ(r.starved_ms, 0);
  // Frames are counted at 22 per millisecond from 5664 ms on, give or take 60 ms. A run of 8664 ms
  // should have played about 66,000 frames, within 1320.
  EXPECT_NEAR(static_cast<double>(r.frames_played),
              22.0 * static_cast<double>(r.emulated_ms - 5664), 22.0 * 60);
}

TEST(MusicSession, KeysWhileTheBackdropWaitsDoNotStarveTheMusic) {
  TempDir dir;
  CopyModule(dir);
  const SessionResult r =
      RunSession(dir, "+500 enter +300 a +40 b c d +1000 left right +2000 x", 3000);
  EXPECT_FALSE(r.ended);
  EXPECT_EQ(r.starved_ms, 0);
  EXPECT_GT(Loudness(r.heard, MsToFrames(r.heard, 1000), r.heard.Frames()), 500);
}

// The name exists here but is a directory, so a check for existence alone would not be enough to
// pass.
TEST(MusicSession, ADirectoryNamedLikeTheModuleStopsTheMagazineAtStart) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("MAGMUSIC.0"));
  const SessionResult r = RunSession(dir, "", 1000);
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.first_row.substr(0, 23), "Cannot Find Music File!");
  EXPECT_EQ(r.frames_played, 0);
  EXPECT_EQ(Loudness(r.heard, 0, r.heard.Frames()), 0);
}

// These files can be opened but not played, which must not end the program: only a module that
// cannot be opened does that.
TEST(MusicSession, AnUnplayableModuleLeavesTheMagazineRunningInSilence) {
  std::vector<uint8_t> noise(5000);
  // A fixed seed gives the same bytes in every run, so a failure can be repeated.
  std::mt19937 random(7);
  for (uint8_t& b : noise) b = static_cast<uint8_t>(random());
  const std::vector<uint8_t> good = testing::ReadBytes(std::string(VZ_ISSUE_DIR) + "/MAGMUSIC.0");
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"cut in the header", {good.begin(), good.begin() + 600}},
      {"cut in the patterns", {good.begin(), good.begin() + 3000}},
      {"random bytes", noise},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    testing::WriteBytes(dir.File("MAGMUSIC.0"), c.bytes);
    const SessionResult r = RunSession(dir, "+1000 enter +1000 a", 1000);
    EXPECT_FALSE(r.ended);  // runs on until the script is used up
    // Two scripted waits of 1000 ms and the idle 1000 ms.
    EXPECT_GE(r.emulated_ms, 3000);
    EXPECT_EQ(r.frames_played, 0);
    EXPECT_EQ(r.starved_ms, 0);
    EXPECT_EQ(Loudness(r.heard, 0, r.heard.Frames()), 0);
  }
}

// The slideshow's three pictures, each shown for four seconds, then the section menu again:
// MAGMUSIC.1 plays from about 12 s to 29 s, MAGMUSIC.0 again from about 31 s on.
constexpr const char* kSlideshow =
    "+500 space right enter down down down enter +4000 space +4000 space +4000 space";

// MAGMUSIC.0 stays good in every case and only MAGMUSIC.1 is spoiled, so silence during the slides
// followed by sound shows that the background module was started again.
TEST(MusicSession, SlideshowWithAnUnplayableModuleIsSilentAndBringsTheMusicBack) {
  const std::vector<uint8_t> good = testing::ReadBytes(std::string(VZ_ISSUE_DIR) + "/MAGMUSIC.1");
  std::vector<uint8_t> noise(5000);
  std::mt19937 random(11);
  for (uint8_t& b : noise) b = static_cast<uint8_t>(random());
  const std::string text = "This is the slideshow's music, honest.\r\n";
  const struct {
    const char* what;
    std::function<void(const TempDir&)> make;
  } cases[] = {
      {"missing", [](const TempDir&) {}},
      {"empty", [](const TempDir& d) { testing::WriteBytes(d.File("MAGMUSIC.1"), {}); }},
      {"cut in the patterns",
       [&](const TempDir& d) {
         testing::WriteBytes(d.File("MAGMUSIC.1"), {good.begin(), good.begin() + 3000});
       }},
      {"random bytes", [&](const TempDir& d) { testing::WriteBytes(d.File("MAGMUSIC.1"), noise); }},
      {"a text file",
       [&](const TempDir& d) {
         std::vector<uint8_t> bytes;
         // The text is 40 bytes long, so the file comes to 4000 bytes.
         for (int i = 0; i < 100; ++i) bytes.insert(bytes.end(), text.begin(), text.end());
         testing::WriteBytes(d.File("MAGMUSIC.1"), bytes);
       }},
      {"a pipe",
       [](const TempDir& d) { ASSERT_EQ(::mkfifo(d.File("MAGMUSIC.1").c_str(), 0600), 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    CopyModule(dir);
    // Runs before the session so that the file is in place at start-up. An ASSERT inside one of
    // these lambdas leaves only the lambda, not the test.
    c.make(dir);
    const SessionResult r = RunSession(dir, kSlideshow, 4000);
    EXPECT_FALSE(r.ended);
    // The script's waits come to 12.5 s and the idle time to 4 s; the rest of the 36 s is time the
    // program itself takes between keys.
    EXPECT_GE(r.emulated_ms, 36'000);
    EXPECT_EQ(r.starved_ms, 0);
    const WavSound& w = r.heard;
    EXPECT_GT(Loudness(w, MsToFrames(w, 5000), MsToFrames(w, 9000)), 500) << "MAGMUSIC.0 first";
    // The window ends a second before the slideshow's music would, and the next one starts a
    // second after MAGMUSIC.0 is due back, so small shifts in timing do no harm.
    EXPECT_EQ(Loudness(w, MsToFrames(w, 12'000), MsToFrames(w, 28'000)), 0) << "the slides";
    EXPECT_GT(Loudness(w, MsToFrames(w, 32'000), w.Frames()), 500) << "MAGMUSIC.0 again";
  }
}

TEST(MusicSession, ABackgroundModuleThatIsNoModuleLeavesTheMagazineSilent) {
  TempDir dir;
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // session starts.
  std::ofstream(dir.File("MAGMUSIC.0")) << "Not a module at all, only words.\r\n";
  const SessionResult r = RunSession(dir, "+1000 enter +1000 a", 1000);
  EXPECT_FALSE(r.ended);
  EXPECT_EQ(r.frames_played, 0);
  EXPECT_EQ(Loudness(r.heard, 0, r.heard.Frames()), 0);
}

TEST(MusicSession, ABackgroundModuleThatCannotBeOpenedStopsTheMagazineAtStart) {
  const struct {
    const char* what;
    std::function<void(const TempDir&)> make;
  } cases[] = {
      {"missing", [](const TempDir&) {}},
      {"a dangling link",
       [](const TempDir& d) {
         // Nothing creates "gone", so the link itself exists while opening it fails.
         std::filesystem::create_symlink(d.File("gone"), d.File("MAGMUSIC.0"));
       }},
      // A pipe with no writer would hold the program in the open for ever.
      {"a pipe",
       [](const TempDir& d) { ASSERT_EQ(::mkfifo(d.File("MAGMUSIC.0").c_str(), 0600), 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    c.make(dir);
    const SessionResult r = RunSession(dir, "", 1000);
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.exit_code, 0);
    // The whole row is compared, all 80 columns, so the expected text ends in four spaces;
    // leftovers from an earlier screen would show up here.
    EXPECT_EQ(r.first_row,
              "Cannot Find Music File! \"MAGMUSIC.0\" (MOD file) - Vortzine Will Not continue    ");
    EXPECT_EQ(r.frames_played, 0);
  }
}

}  // namespace
}  // namespace vz
