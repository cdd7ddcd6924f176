// The tune writer's bounds: hostile scores are refused on their line before they cost what
// they ask for, and a score at every bound still builds, within the module's size limit.
#include "authoring/score.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vz {
namespace {

// A score that builds; a hostile case adds its statements from line 7 on.
constexpr const char* kScoreHead =
    "title hostile\n"
    "sample 1 lead square cycle=32 loop\n"
    "pattern 0\n"
    "1 = C-2:1 .*63\n"
    "end\n"
    "order 0\n";
constexpr int kFirstLine = 7;

struct HostileScore {
  std::string name;
  std::string tail;  // after kScoreHead
  int line = 0;      // of the fault; 0 for the whole score
  std::string message;
};

std::string Repeated(const std::string& text, int times) {
  std::string out;
  for (int n = 0; n < times; ++n) out += text;
  return out;
}

std::vector<HostileScore> HostileScores() {
  std::string many_phrases;
  for (int n = 0; n <= kMaxScorePhrases; ++n)
    many_phrases += "phrase p" + std::to_string(n) + " = .\n";
  return {
      {"a phrase past a channel's rows", "phrase long = . .*64\n", kFirstLine,
       "phrase long runs past 64 rows, the most a pattern's channel holds"},
      {"an unused phrase of phrases", "phrase a = .*64\nphrase big = @a*64\n", kFirstLine + 1,
       "phrase big runs past 64 rows, the most a pattern's channel holds"},
      {"a phrase doubling itself", "phrase a = . .\n" + Repeated("phrase a = @a @a\n", 6),
       kFirstLine + 6, "phrase a runs past 64 rows, the most a pattern's channel holds"},
      {"a channel past its rows", "pattern 1\n1 = .*64 .\nend\n", kFirstLine + 1,
       "pattern 1 channel 1 runs past 64 rows, the most a pattern's channel holds"},
      {"a repeat of none", "phrase a = .*0\n", kFirstLine, "a token repeats 1 to 64 times: .*0"},
      {"a repeat backwards", "phrase a = C-2*-3\n", kFirstLine,
       "a token repeats 1 to 64 times: C-2*-3"},
      {"a repeat of a hundred thousand", "phrase a = .*100000\n", kFirstLine,
       "a token repeats 1 to 64 times: .*100000"},
      {"a transposition that overflows", "phrase a = C-2\nphrase b = @a+2147483647\n",
       kFirstLine + 1, "transposed out of range: @a+2147483647"},
      {"one phrase too many", many_phrases, kFirstLine + kMaxScorePhrases,
       "phrase p1024 is one too many: a score holds at most 1024 phrases"},
      {"a cycle that wraps its length", "sample 2 x saw cycle=65536 cycles=65536\n", kFirstLine,
       "cycle=65536 is out of range: cycle takes 1 to 1024"},
      {"cycles past a sample", "sample 2 x saw cycle=1024 cycles=200\n", kFirstLine,
       "the sample would be 1024 x 200 = 204800 bytes; a sample holds at most 131070"},
      {"a length of 1e8", "sample 2 x noise length=1e8\n", kFirstLine,
       "length=1e8 is out of range: length takes 1 to 131070"},
      {"a length past any integer", "sample 2 x noise length=1e20\n", kFirstLine,
       "length=1e20 is out of range: length takes 1 to 131070"},
      {"a length that is no number", "sample 2 x kick length=nan\n", kFirstLine,
       "length=nan is out of range: length takes 1 to 131070"},
      {"a cycle of infinity", "sample 2 x sine cycle=inf\n", kFirstLine,
       "cycle=inf is out of range: cycle takes 1 to 1024"},
      {"a negative seed", "sample 2 x noise seed=-1\n", kFirstLine,
       "seed=-1 is out of range: seed takes 0 to 4294967295"},
      {"a volume past 64", "sample 2 x noise volume=1e10\n", kFirstLine,
       "volume=1e10 is out of range: volume takes 0 to 64"},
      {"a low-pass that grows", "sample 2 x noise smooth=3\n", kFirstLine,
       "smooth=3 is out of range: smooth takes 0 to 1"},
      {"an unknown key", "sample 2 x saw cycel=32\n", kFirstLine,
       "unknown key cycel; a sample takes amp, beat, cycle, cycles, end, half, length, seed, "
       "smooth, start, tone, volume, width and loop"},
      {"a drawn value past a byte", "sample 2 x data : 0 300 -20\n", kFirstLine,
       "data value 300 is out of range: values run -127 to 127"},
      {"a drawn cycle too long", "sample 2 x data :" + Repeated(" 1", kMaxCycleBytes + 1) + "\n",
       kFirstLine, "a data sample draws 1025 values; a cycle has at most 1024"},
      {"a sample given twice", "sample 1 lead square cycle=32 loop\n", kFirstLine,
       "sample 1 is already given on line 2"},
      {"samples past the score's bytes",
       "sample 2 a noise length=65536\nsample 3 b noise length=65536\n", kFirstLine + 1,
       "the sample takes 65536 bytes, and the score's samples hold at most 131072 in all "
       "(65504 left)"},
      {"a score past 1 MB", "#" + std::string(kMaxScoreBytes, 'x') + "\n", 0,
       "the score is " + std::to_string(std::string(kScoreHead).size() + kMaxScoreBytes + 2) +
           " bytes; a score holds at most 1048576 (1 MB)"},
  };
}

TEST(Score, EachHostileScoreIsRefusedOnItsLine) {
  ScoreFault plain;
  ASSERT_TRUE(ModuleFromScore(kScoreHead, "", &plain)) << plain.line << ": " << plain.message;
  for (const HostileScore& hostile : HostileScores()) {
    SCOPED_TRACE(hostile.name);
    ScoreFault fault;
    EXPECT_FALSE(ModuleFromScore(kScoreHead + hostile.tail, "", &fault));
    EXPECT_EQ(fault.line, hostile.line);
    EXPECT_EQ(fault.message, hostile.message);
  }
}

// Scores at the edge of every bound build, and no module is larger than the limit says.
TEST(Score, ScoresAtTheBoundsBuildWithinTheModuleLimit) {
  std::string every_sample = "title at the bounds\nformat 8chn\n";
  // 31 samples, 131072 bytes in all; the last of the longest cycle, with a second voice.
  for (int n = 1; n <= 30; ++n)
    every_sample += "sample " + std::to_string(n) + " s noise length=4096\n";
  every_sample += "sample 31 s sine cycle=1024 cycles=8 beat=1 loop\n";
  every_sample += "phrase a = .*64\n";
  for (int p = 0; p < 64; ++p) {
    every_sample += "pattern " + std::to_string(p) + "\n";
    for (int c = 1; c <= 8; ++c) every_sample += std::to_string(c) + " = @a\n";
    every_sample += "end\n";
  }
  every_sample += "order" + Repeated(" 63", 128) + "\n";
  const std::string bounds[] = {
      every_sample,
      std::string(kScoreHead) + "sample 2 x noise length=131040 seed=4294967295 smooth=1\n",
      std::string(kScoreHead) + "sample 2 x data cycles=127 :" + Repeated(" -127 127", 512) + "\n",
      "title\n" + std::string(kScoreHead).substr(14),  // a title with no name
      std::string(kScoreHead) + "\f\n \v\n",           // lines of other white space
  };
  for (const std::string& score : bounds) {
    SCOPED_TRACE(score.substr(0, 40));
    ScoreFault fault;
    const std::optional<std::string> module = ModuleFromScore(score, "", &fault);
    ASSERT_TRUE(module) << fault.line << ": " << fault.message;
    EXPECT_LE(module->size(), kMaxScoreModuleBytes);
  }
}

}  // namespace
}  // namespace vz
