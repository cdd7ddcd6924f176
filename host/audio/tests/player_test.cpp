/*
 * Drives the player through its load, init, start, poll, stop and free calls and judges it by the
 * sound it leaves in a WAV file. A rig joins a machine with a virtual clock, a recording sink and
 * the player; time passes through delays, so a stretch of music sits at a known place in the
 * recording. Polling refills the sink's queue, and letting the clock run empties it. Tests compare
 * loudness, samples, queue length and starvation time, which can be read back once the rig has
 * been finished. Separate cases check how the sound card settings are parsed from environment
 * strings.
 */
#include "host/audio/player.h"

#include <xmp.h>

#include <filesystem>
#include <memory>
#include <random>

#include "host/audio/null_audio_sink.h"
#include "host/audio/tests/music_test_support.h"
#include "host/files/dos_files.h"
#include "testing/test_machine.h"

namespace vz {
namespace {

using testing::FixturePath;
using testing::Loudness;
using testing::MsToFrames;
using testing::TempDir;
using testing::TestPc;
using testing::WavSound;

// A player on a virtual-clock machine whose output is recorded into a WAV file.
struct Rig {
  // The player takes references to the machine and the sink, so it is made last. A null `files`
  // gives a player with no modules held in memory.
  explicit Rig(const DataFiles* files = nullptr) {
    sink = std::make_unique<NullAudioSink>(t.pc);
    EXPECT_TRUE(sink->RecordTo(dir.File("heard.wav"), nullptr));
    player = std::make_unique<Player>(t.pc, *sink, files);
  }
  // Loads, prepares and starts a module as the magazine does.
  bool StartModule(const std::string& path) {
    // A failed load does not end the sequence: init, start and poll still run, so the tests of bad
    // modules also cover those calls with nothing loaded. Only the result of the load is returned.
    const bool loaded = player->PlayerLoad(path.c_str());
    player->PlayerInit(220, 1, 260, 0);
    player->PlayerStart();
    player->PlayerPoll();
    return loaded;
  }
  // Polls every `gap_ms` for `total_ms`.
  void PlayFor(int total_ms, int gap_ms = 10) {
    // The time played is rounded up to a whole number of gaps: 3000 ms at a gap of 14 takes 215
    // rounds, which is 3010 ms. The last round ends with a delay, not a poll.
    for (int elapsed = 0; elapsed < total_ms; elapsed += gap_ms) {
      player->PlayerPoll();
      t.pc.DelayMs(gap_ms);
    }
  }
  // Ends the run (player first, as in the program) and reads back what was heard.
  WavSound Finish() {
    // The counters are copied between the two resets because they are gone with the sink, and the
    // recording is read only after the sink has let go of it.
    player.reset();
    starved_ms = sink->StarvedMs();
    frames_played = sink->FramesPlayed();
    sink.reset();
    return testing::ReadWav(dir.File("heard.wav"));
  }

  // Members are destroyed in reverse order, so when a test returns early the player still goes
  // before the sink, the sink before the machine, and the directory with the recording last.
  TempDir dir;
  TestPc t;
  std::unique_ptr<NullAudioSink> sink;
  std::unique_ptr<Player> player;
  int64_t starved_ms = -1;
  int64_t frames_played = -1;
};

// ---------------------------------------------------------------- the sound device

struct DetectCase {
  // A null pointer stands for a variable that is not set, an empty string for one set to nothing;
  // both must give the same result.
  const char* ultrasnd;
  const char* blaster;
  const char* dac;
  int device, port, irq, dma;
};

TEST(SoundDevice, ChosenFromTheEnvironmentInOrder) {
  // The first variable with content decides the device: ULTRASND gives 4, then BLASTER 3, then DAC
  // 2, and none of them 1. Ports are read as hexadecimal but interrupts as decimal, so "a240 i10
  // d3" gives port 0x240 and interrupt 10. Letters may be in either case, and unknown fields are
  // skipped.
  const DetectCase cases[] = {
      {nullptr, nullptr, nullptr, 1, 260, 0, 0},
      {"", "", "", 1, 260, 0, 0},  // DOS has no empty variables
      {"240,3,3,5,5", nullptr, nullptr, 4, 0x240, 5, 3},
      {"240,3,3,5,5", "A220 I7 D1", "378", 4, 0x240, 5, 3},
      {"260", nullptr, nullptr, 4, 0x260, 0, 0},  // only the port: the rest stays
      {"junk", nullptr, nullptr, 4, 260, 0, 0},
      {"", "A220 I7 D1 H5 P330 T6", nullptr, 3, 0x220, 7, 1},
      {nullptr, "a240 i10 d3", "378", 3, 0x240, 10, 3},
      {nullptr, "A220", nullptr, 3, 0x220, 0, 0},
      {nullptr, "T6 H5", nullptr, 3, 260, 0, 0},
      {nullptr, "AFFFFF I99999", nullptr, 3, 260, 0, 0},  // out of range: left alone
      {nullptr, nullptr, "378", 2, 0x378, 0, 0},
      {nullptr, nullptr, "A3BC I7", 2, 0x3BC, 7, 0},
  };
  for (const DetectCase& c : cases) {
    SCOPED_TRACE(std::string(c.ultrasnd ? c.ultrasnd : "-") + " | " +
                 (c.blaster ? c.blaster : "-") + " | " + (c.dac ? c.dac : "-"));
    // No row expects device 5, so the call has to write the device. The other three start at what
    // the rows expect when a field is absent or unusable; decimal 260 also differs from 0x260,
    // which shows whether "260" was really parsed.
    uint8_t device = 5, irq = 0, dma = 0;
    uint16_t port = 260;
    DetectSoundDevice(c.ultrasnd, c.blaster, c.dac, device, port, irq, dma);
    EXPECT_EQ(device, c.device);
    EXPECT_EQ(port, c.port);
    EXPECT_EQ(irq, c.irq);
    EXPECT_EQ(dma, c.dma);
  }
}

TEST(SoundDevice, PlayerDetectReadsTheProcessEnvironment) {
  ::setenv("ULTRASND", "", 1);
  ::setenv("BLASTER", "A220 I5 D1", 1);
  ::unsetenv("DAC");
  TestPc t;
  NullAudioSink sink(t.pc);
  Player player(t.pc, sink);
  uint8_t device = 5, irq = 0, dma = 0;
  uint16_t port = 260;
  player.PlayerDetect(device, port, irq, dma);
  ::unsetenv("ULTRASND");
  ::unsetenv("BLASTER");
  // ULTRASND is set but empty, so the choice falls through to BLASTER.
  EXPECT_EQ(device, 3);
  EXPECT_EQ(port, 0x220);
  EXPECT_EQ(irq, 5);
  EXPECT_EQ(dma, 1);
}

// ---------------------------------------------------------------- states and polling

TEST(Player, CallsOutOfOrderAreHarmlessAndSilent) {
  Rig rig;
  Player& p = *rig.player;
  p.PlayerStart();
  p.PlayerPoll();
  p.PlayerStop();
  p.PlayerFree();
  p.PlayerSetVolume(10);
  // Init reports failure without a module, and the start that follows must not turn playing on.
  EXPECT_FALSE(p.PlayerInit(220, 1, 260, 0));  // nothing loaded
  p.PlayerStart();
  rig.PlayFor(200);
  EXPECT_FALSE(p.Playing());
  // Stop and free twice, start after free, init after start.
  ASSERT_TRUE(rig.StartModule(FixturePath("mk")));
  p.PlayerStop();
  p.PlayerStop();
  p.PlayerFree();
  p.PlayerFree();
  p.PlayerStart();
  p.PlayerInit(220, 1, 260, 0);
  rig.PlayFor(200);
  EXPECT_FALSE(p.Playing());
  const WavSound heard = rig.Finish();
  // The one module is stopped at the moment it was started, with no delay between, so nothing may
  // sound in the rest of the recording.
  EXPECT_EQ(Loudness(heard, MsToFrames(heard, 250), heard.Frames()), 0);
  EXPECT_EQ(rig.starved_ms, 0);
}

TEST(Player, PreparesAtMostFiveSlicesAheadAndLeavesInterruptsOn) {
  Rig rig;
  ASSERT_TRUE(rig.StartModule(FixturePath("mk")));
  // At 22 frames a millisecond a slice of 10 ms is 220 frames, so five slices are 1100.
  const int64_t slice = 22000 / 1000 * kSliceMs;
  EXPECT_EQ(rig.sink->FramesQueued(), kSlicesAhead * slice);
  // Polling turns interrupts back on even when there is no slice to prepare.
  rig.t.pc.DisableInterrupts();
  rig.player->PlayerPoll();  // nothing used up yet: nothing more prepared
  EXPECT_TRUE(rig.t.pc.InterruptsEnabled());
  EXPECT_EQ(rig.sink->FramesQueued(), kSlicesAhead * slice);
  rig.t.pc.DelayMs(25);  // two and a half slices played
  EXPECT_EQ(rig.sink->FramesQueued(), kSlicesAhead * slice - 25 * 22);
  rig.player
      ->PlayerPoll();  // three slices begun: three more, five whole ones behind the one playing
  // 1100 frames less 550 played leaves 550, and three new slices bring it to 1210: half a slice
  // still playing (110) and five whole ones (1100). The queue can thus briefly exceed five slices.
  EXPECT_EQ(rig.sink->FramesQueued(), kSlicesAhead * slice - 25 * 22 + 3 * slice);
  rig.t.pc.DelayMs(1000);  // a long gap: never more than five are made up
  rig.player->PlayerPoll();
  EXPECT_LE(rig.sink->FramesQueued(), kSlicesAhead * slice);
}

TEST(Player, StarvesOnlyWhenPollsComeFurtherApartThanWhatIsPrepared) {
  struct Case {
    int gap_ms;
    bool starves;
  };
  // Five slices last 50 ms, so a gap of exactly 50 uses up the last frame just as the next poll
  // comes, while 60 leaves 10 ms with nothing to play.
  for (const Case c : {Case{1, false}, Case{14, false}, Case{35, false}, Case{44, false},
                       Case{50, false}, Case{60, true}, Case{200, true}}) {
    SCOPED_TRACE(c.gap_ms);
    Rig rig;
    ASSERT_TRUE(rig.StartModule(FixturePath("mk")));
    rig.PlayFor(3000, c.gap_ms);
    rig.Finish();
    EXPECT_EQ(rig.starved_ms > 0, c.starves) << rig.starved_ms;
  }
}

TEST(Player, StoppedMusicIsNotStarving) {
  Rig rig;
  ASSERT_TRUE(rig.StartModule(FixturePath("mk")));
  rig.PlayFor(500);
  rig.player->PlayerStop();
  rig.t.pc.DelayMs(2000);  // nobody polls; the output is silent, not starving
  const WavSound heard = rig.Finish();
  EXPECT_EQ(rig.starved_ms, 0);
  EXPECT_GT(Loudness(heard, 0, MsToFrames(heard, 500)), 100);
  // Ten milliseconds, one slice, are allowed after the stop before the output has to be fully
  // silent.
  EXPECT_EQ(Loudness(heard, MsToFrames(heard, 510), heard.Frames()), 0);
}

// ---------------------------------------------------------------- volume

// Runs the ramp down before a stop: 25 steps of 10, 35 ms apart.
void RampDown(Rig& rig, bool ramp) {
  // The poll comes before the volume change, so a new volume first reaches the slices prepared in
  // the next round. Without `ramp` the calls and delays are the same at a constant 255, which
  // gives a recording of equal length to compare with. The whole run takes 25 * 35 = 875 ms.
  for (int j = 1; j <= 25; ++j) {
    rig.player->PlayerPoll();
    rig.player->PlayerSetVolume(ramp ? 255 - 10 * j : 255);
    rig.t.pc.DelayMs(35);
  }
}

TEST(Player, VolumeRampFallsStepByStep) {
  Rig full, ramped;
  ASSERT_TRUE(full.StartModule(FixturePath("mk")));
  ASSERT_TRUE(ramped.StartModule(FixturePath("mk")));
  full.PlayFor(300);
  ramped.PlayFor(300);
  RampDown(full, false);
  RampDown(ramped, true);
  const WavSound a = full.Finish();
  const WavSound b = ramped.Finish();
  ASSERT_EQ(a.Frames(), b.Frames());
  // Each 35 ms step, heard against the same music at full volume.
  std::vector<double> levels;
  for (int j = 0; j < 25; ++j) {
    const int64_t from = MsToFrames(a, 300 + 35 * j), to = MsToFrames(a, 300 + 35 * (j + 1));
    // Dividing by the same stretch at full volume cancels the music's own rises and falls, leaving
    // the volume on the 0 to 255 scale.
    levels.push_back(255 * Loudness(b, from, to) / Loudness(a, from, to));
  }
  EXPECT_NEAR(levels.front(), 255, 3);  // the first slices were prepared before the ramp
  for (std::size_t j = 1; j < levels.size(); ++j) {
    EXPECT_LT(levels[j], levels[j - 1]) << "step " << j;
  }
  // The last poll runs at 255 - 10 * 24 = 15; the final 5 is set after it, so the end of the
  // recording lags behind the ramp.
  EXPECT_LT(levels.back(), 40);
  EXPECT_EQ(full.starved_ms, 0);
  EXPECT_EQ(ramped.starved_ms, 0);
}

TEST(Player, VolumeAppliesExactlyAndIsKeptAcrossLoads) {
  Rig full, quiet;
  quiet.player->PlayerSetVolume(-1);
  EXPECT_EQ(quiet.player->Volume(), 255);
  quiet.player->PlayerSetVolume(51);  // a fifth
  ASSERT_TRUE(quiet.StartModule(FixturePath("flt4")));
  quiet.player->PlayerStop();
  quiet.player->PlayerFree();
  quiet.t.pc.DelayMs(100);
  // The other machine's clock is brought to the same moment, so that both modules start at the
  // same frame and the recordings can be compared sample by sample.
  full.t.pc.DelayMs(static_cast<int>(quiet.t.pc.NowNs() / 1'000'000));
  ASSERT_TRUE(quiet.StartModule(FixturePath("mk")));
  ASSERT_TRUE(full.StartModule(FixturePath("mk")));
  EXPECT_EQ(quiet.player->Volume(), 51);
  quiet.PlayFor(1000);
  full.PlayFor(1000);
  const WavSound a = full.Finish();
  const WavSound b = quiet.Finish();
  ASSERT_EQ(a.Frames(), b.Frames());
  const int64_t from = MsToFrames(a, 100);
  int mismatches = 0;
  // Samples are interleaved stereo, hence two for each frame.
  for (int64_t i = from * 2; i < a.Frames() * 2; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // The scaling must match to the bit, with division truncating towards zero: 1000 becomes 200,
    // and -1003 becomes -200.
    if (b.samples[k] != static_cast<int16_t>(a.samples[k] * 51 / 255)) ++mismatches;
  }
  EXPECT_EQ(mismatches, 0);
  // Two silent recordings would also match, so the reference has to hold real sound.
  EXPECT_GT(Loudness(a, from, a.Frames()), 100);
}

// ---------------------------------------------------------------- switching modules

TEST(Player, ModuleSwitchStopsFreesLoadsAndStartsAnother) {
  Rig rig;
  ASSERT_TRUE(rig.StartModule(FixturePath("mk")));
  rig.PlayFor(1000);
  RampDown(rig, true);
  rig.player->PlayerStop();
  rig.player->PlayerFree();
  const int64_t switched_ms = rig.t.pc.NowNs() / 1'000'000;
  EXPECT_TRUE(rig.player->PlayerLoad(FixturePath("8chn").c_str()));
  EXPECT_TRUE(rig.player->PlayerInit(220, 1, 260, 0));
  EXPECT_FALSE(rig.player->Playing());  // loaded but not started
  rig.t.pc.DelayMs(300);
  // The volume outlives the module, so without this the new one would start at the 5 where the
  // ramp ended.
  rig.player->PlayerSetVolume(255);
  rig.player->PlayerStart();
  EXPECT_TRUE(rig.player->Playing());
  rig.PlayFor(1000);
  const WavSound heard = rig.Finish();
  EXPECT_GT(Loudness(heard, 0, MsToFrames(heard, 1000)), 100);
  // Silent from the stop until the new start; the last step of the ramp may still be heard.
  EXPECT_EQ(
      Loudness(heard, MsToFrames(heard, switched_ms + 1), MsToFrames(heard, switched_ms + 300)), 0);
  EXPECT_GT(Loudness(heard, MsToFrames(heard, switched_ms + 300), heard.Frames()), 100);
  // The 300 ms between init and start pass without a poll and must not count as starving.
  EXPECT_EQ(rig.starved_ms, 0);
}

// ---------------------------------------------------------------- modules of every kind

struct ModuleFacts {
  bool has_sample_data = false;
  int channels = 0;
};

// Reads the module with libxmp directly, apart from the player, to learn what to expect of it. A
// file that does not load gives zero channels and no sample data.
ModuleFacts ReadFacts(const std::string& path) {
  ModuleFacts facts;
  xmp_context x = xmp_create_context();
  if (xmp_load_module(x, path.c_str()) == 0) {
    xmp_module_info info{};
    xmp_get_module_info(x, &info);
    // The module data belongs to the context, so it is read before the release.
    facts.channels = info.mod->chn;
    for (int i = 0; i < info.mod->smp; ++i) facts.has_sample_data |= info.mod->xxs[i].len > 2;
    xmp_release_module(x);
  }
  xmp_free_context(x);
  return facts;
}

// Plays a module for four seconds and returns the loudness of the whole recording. `loaded` is
// overwritten with the load's result; a failed load must leave the player not playing and the sink
// not starved.
double PlayedLoudness(const std::string& path, bool* loaded) {
  Rig rig;
  *loaded = rig.StartModule(path);
  EXPECT_EQ(rig.player->Playing(), *loaded);
  rig.PlayFor(4000);
  const WavSound heard = rig.Finish();
  EXPECT_EQ(rig.starved_ms, 0);
  return Loudness(heard, 0, heard.Frames());
}

TEST(Player, EveryFixtureKindLoadsAndSounds) {
  const struct {
    const char* kind;
    int channels;
  } kinds[] = {{"mk", 4}, {"flt4", 4}, {"flt8", 8}, {"6chn", 6}, {"8chn", 8}, {"st15", 4}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.kind);
    EXPECT_EQ(ReadFacts(FixturePath(k.kind)).channels, k.channels);
    bool loaded = false;
    EXPECT_GT(PlayedLoudness(FixturePath(k.kind), &loaded), 200);
    EXPECT_TRUE(loaded);
  }
}

TEST(Player, EveryCorpusModuleLoadsAndPlays) {
  const std::filesystem::path dir = std::filesystem::path(VZ_SHARED_DIR) / "corpus" / "mod";
  if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  int seen = 0;
  // Entries are not filtered by name, so whatever lies in the directory has to load as a module.
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string path = entry.path().string();
    SCOPED_TRACE(path);
    ++seen;
    bool loaded = false;
    const double loudness = PlayedLoudness(path, &loaded);
    EXPECT_TRUE(loaded);
    // An issue folder's check takes what the player loads.
    const std::vector<uint8_t> bytes = testing::ReadBytes(path);
    EXPECT_TRUE(IsPlayableModule(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
    // A module that holds no sample data (some test modules carry only patterns) stays silent.
    if (ReadFacts(path).has_sample_data) {
      EXPECT_GT(loudness, 200);
    } else {
      EXPECT_EQ(loudness, 0);
    }
  }
  // A directory that exists but is empty fails here, whereas a missing one skips the test.
  EXPECT_GT(seen, 0);
}

// ---------------------------------------------------------------- damaged modules

TEST(Player, DamagedModulesAreSilentAndHarmless) {
  const std::vector<uint8_t> good = testing::ReadBytes(FixturePath("mk"));
  // A four-channel module has a 1084-byte header and 1024 bytes for each pattern (64 rows of 4
  // notes of 4 bytes). The fixture must go on past two patterns, or the cuts below would not fall
  // where their names say.
  ASSERT_GT(good.size(), 1084u + 2 * 1024u);
  const std::size_t samples_start = 1084 + 2 * 1024;
  std::vector<uint8_t> noise(good.size());
  // A fixed seed gives the same noise on each run.
  std::mt19937 random(1995);
  for (uint8_t& b : noise) b = static_cast<uint8_t>(random());
  std::vector<uint8_t> bad_order = good;
  bad_order[950] = 0;  // a song of no positions
  // The cuts step through the file's layout: inside the header, right after it, 476 bytes into the
  // second pattern, and after a third of the sample data.
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"cut in the header", {good.begin(), good.begin() + 500}},
      {"cut before the patterns", {good.begin(), good.begin() + 1084}},
      {"cut in the patterns", {good.begin(), good.begin() + 1084 + 1500}},
      {"cut early in the samples",
       {good.begin(),
        good.begin() + static_cast<long>(samples_start + (good.size() - samples_start) / 3)}},
      {"random bytes", noise},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    testing::WriteBytes(dir.File("MAGMUSIC.0"), c.bytes);
    // Starts as the opposite of what is expected, so the check fails if the load's result is never
    // stored.
    bool loaded = true;
    EXPECT_EQ(PlayedLoudness(dir.File("MAGMUSIC.0"), &loaded), 0);
    EXPECT_FALSE(loaded);
    // The issue folder's check has to refuse what the player refuses.
    EXPECT_FALSE(IsPlayableModule(
        std::string_view(reinterpret_cast<const char*>(c.bytes.data()), c.bytes.size())));
  }
  // A directory of that name is not a module either.
  TempDir dir;
  std::filesystem::create_directory(dir.File("MAGMUSIC.0"));
  bool loaded = true;
  EXPECT_EQ(PlayedLoudness(dir.File("MAGMUSIC.0"), &loaded), 0);
  EXPECT_FALSE(loaded);
  EXPECT_EQ(PlayedLoudness(dir.File("missing"), &loaded), 0);
  EXPECT_FALSE(loaded);
}

TEST(Player, ModuleCutShortAtTheEndStillPlays) {
  // Collections hold many modules that lost a little of their last sample; they play.
  const std::vector<uint8_t> good = testing::ReadBytes(FixturePath("mk"));
  TempDir dir;
  testing::WriteBytes(dir.File("cut.mod"), {good.begin(), good.end() - 200});
  bool loaded = false;
  // Only 200 bytes are missing here, against two thirds of the samples in the damaged case that
  // must be refused.
  EXPECT_GT(PlayedLoudness(dir.File("cut.mod"), &loaded), 200);
  EXPECT_TRUE(loaded);
}

// An issue folder's modules are held in memory under the names the magazine loads them by.
TEST(Player, AModuleHeldInMemoryPlaysAsFromAFile) {
  const std::vector<uint8_t> module = testing::ReadBytes(FixturePath("mk"));
  // Declared before the rig because the player is given a pointer to it and has to be gone first.
  DataFiles files;
  files.Hold("MAGMUSIC.0", std::string(module.begin(), module.end()));
  files.Hold("MAGMUSIC.1", "not a module");
  Rig rig(&files);
  // The failed load comes first on purpose of order: the same player must then accept the good
  // module under the other name.
  EXPECT_FALSE(rig.StartModule("MAGMUSIC.1"));
  EXPECT_TRUE(rig.StartModule("MAGMUSIC.0"));
  rig.PlayFor(1000);
  const WavSound heard = rig.Finish();
  EXPECT_GT(Loudness(heard, 0, heard.Frames()), 200);
}

TEST(Player, AfterAFailedLoadTheNextGoodOnePlays) {
  Rig rig;
  EXPECT_FALSE(rig.StartModule(rig.dir.File("missing")));
  rig.PlayFor(200);
  EXPECT_TRUE(rig.StartModule(FixturePath("6chn")));
  rig.PlayFor(1000);
  const WavSound heard = rig.Finish();
  // The failed module takes up the first 200 ms, and the good one starts right after them.
  EXPECT_EQ(Loudness(heard, 0, MsToFrames(heard, 200)), 0);
  EXPECT_GT(Loudness(heard, MsToFrames(heard, 200), heard.Frames()), 200);
}

}  // namespace
}  // namespace vz
