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

// One refused score and the fault it must give. The table below fills it by position, so a
// reordered field would have to be reordered in each entry too.
struct HostileScore {
  // Serves only the failure trace; it never reaches the score.
  std::string name;
  std::string tail;  // after kScoreHead
  int line = 0;      // of the fault; 0 for the whole score
  // Compared whole, not searched for a part, so a reworded message in the tune writer has to be
  // reworded here as well.
  std::string message;
};

// A count of zero or less gives an empty string.
std::string Repeated(const std::string& text, int times) {
  std::string out;
  for (int n = 0; n < times; ++n) out += text;
  return out;
}

// Each tail is joined to the head on its own, so no case sees another's samples or patterns.
// Entries with several statements put the fault on the line that first breaks the rule, counted
// from kFirstLine.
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
      {"a channel short of its rows", "pattern 1\n1 = .*64\n2 = .*62\nend\n", kFirstLine + 2,
       "pattern 1 channel 2 has 62 rows, not 64"},
      {"a statement inside a pattern", "pattern 1\n1 = .*64\norder 1\n", kFirstLine + 2,
       "expected: CHANNEL = TOKENS, or end (pattern 1 is given from line 7 to its end)"},
      {"a phrase played before it is given", "phrase a = @b\nphrase b = .\n", kFirstLine,
       "no phrase named b above this line (a phrase is given before it is used)"},
      {"a note of no letter", "phrase a = H-2\n", kFirstLine,
       "bad note: H-2 (a note is C-2 or C#2: a letter C to B, - or #, an octave 1-3)"},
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
      {"a misspelt key", "sample 2 x noise volme=10\n", kFirstLine,
       "unknown key volme; a sample takes amp, beat, cycle, cycles, end, half, length, seed, "
       "smooth, start, tone, volume, width and loop"},
      {"a volume one past 64", "sample 2 x noise volume=65\n", kFirstLine,
       "volume=65 is out of range: volume takes 0 to 64"},
      {"a key the wave does not use", "sample 2 x kick cycle=32\n", kFirstLine,
       "cycle=32: a kick sample does not take cycle; it takes amp, end, half, length, smooth, "
       "start, volume and loop"},
      {"a drawn cycle's length given", "sample 2 x data cycle=8 : 1 2\n", kFirstLine,
       "cycle=8: a data sample does not take cycle; it takes amp, beat, cycles, half, volume "
       "and loop"},
      {"values after a wave that draws none", "sample 2 x noise : 1 2 3\n", kFirstLine,
       "only a data sample takes values after ':'"},
      {"an unknown wave", "sample 2 x sawtooth\n", kFirstLine,
       "unknown waveform sawtooth; the waves are sine, square, saw, triangle, pulse, data, "
       "noise, kick, snare and hat"},
      {"a sample number past 31", "sample 32 x noise\n", kFirstLine,
       "sample 32 is out of range: samples are 1 to 31"},
      {"a sample's name past 22", "sample 2 " + std::string(23, 'n') + " noise\n", kFirstLine,
       "the sample's name " + std::string(23, 'n') + " has 23 characters; a module keeps 22"},
      {"a sample played and never given", "phrase a = . C-2:9\n", kFirstLine,
       "sample 9 is played here but never given (\"sample 9 NAME WAVE ...\")"},
      {"a played sample past 31", "phrase a = C-2:40\n", kFirstLine,
       "sample 40 in C-2:40 is out of range: samples are 1 to 31"},
      {"an effect that is no hex", "phrase a = ./G04\n", kFirstLine,
       "an effect is three hex digits: ./G04"},
      {"an order naming a pattern not there", "order 3\n", kFirstLine,
       "the order names pattern 3, which is not there"},
      {"the earlier of two faults found at the end", "phrase a = C-2:9\norder 3\n", kFirstLine,
       "sample 9 is played here but never given (\"sample 9 NAME WAVE ...\")"},
      {"an order of nothing", "order\n", kFirstLine, "the order names no pattern: order N N N ..."},
      {"a pattern with no end", "pattern 1\n1 = .*64\n", kFirstLine, "pattern 1 has no end"},
      {"a pattern given twice", "pattern 0\n1 = .*64\nend\n", kFirstLine,
       "pattern 0 is already given on line 3"},
      {"a channel given twice", "pattern 1\n1 = .*32\n1 = .*32\nend\n", kFirstLine + 2,
       "channel 1 of pattern 1 is already given on line 8"},
      {"a pattern past 63", "pattern 64\nend\n", kFirstLine,
       "pattern 64 is out of range: patterns are 0 to 63"},
      {"a channel past 8", "pattern 1\n9 = .*64\nend\n", kFirstLine + 1,
       "channel 9 is out of range: channels are 1 to 8"},
      {"a pattern head without its number", "pattern\n", kFirstLine, "expected: pattern N"},
      {"an end outside a pattern", "end\n", kFirstLine,
       "end outside a pattern: a channel's rows and end follow \"pattern N\""},
      {"a channel outside a pattern", "2 = .*64\n", kFirstLine,
       "2 outside a pattern: a channel's rows and end follow \"pattern N\""},
      {"an unknown statement", "tempo 125\n", kFirstLine,
       "unknown statement: tempo (a score's statements are title, format, sample, phrase, "
       "pattern, order)"},
      {"an unknown format", "format mk4\n", kFirstLine,
       "unknown format mk4; the formats are mk, flt4, flt8, 6chn, 8chn, st15"},
      {"a format of two words", "format mk flt4\n", kFirstLine,
       "expected: format KIND (mk, flt4, flt8, 6chn, 8chn, st15)"},
      {"a sample past the format's", "format st15\nsample 16 x noise\n", kFirstLine + 1,
       "sample 16 is past the 15 samples of format st15"},
      {"a title past 20", "title " + std::string(21, 't') + "\n", kFirstLine,
       "the title has 21 characters; a module's title holds 20"},
      {"a score past 1 MB", "#" + std::string(kMaxScoreBytes, 'x') + "\n", 0,
       "the score is " + std::to_string(std::string(kScoreHead).size() + kMaxScoreBytes + 2) +
           " bytes; a score holds at most 1048576 (1 MB)"},
  };
}

// Runs the whole table, checking three things for each entry: that no module comes back, which
// line is blamed and what is said.
TEST(Score, EachHostileScoreIsRefusedOnItsLine) {
  ScoreFault plain;
  // The bare head has to build first. If it did not, the refusals below could come from the head
  // and would prove nothing about the tails, so the test stops here.
  ASSERT_TRUE(ModuleFromScore(kScoreHead, "", &plain)) << plain.line << ": " << plain.message;
  for (const HostileScore& hostile : HostileScores()) {
    // Adds the case's name to a failure inside this turn of the loop, since the expectations alone
    // don't tell which entry failed.
    SCOPED_TRACE(hostile.name);
    // Made anew for each case, so a line or message left by the one before cannot pass for this
    // one's.
    ScoreFault fault;
    // EXPECT, not ASSERT, so one wrong case still lets the rest of the table run.
    EXPECT_FALSE(ModuleFromScore(kScoreHead + hostile.tail, "", &fault));
    EXPECT_EQ(fault.line, hostile.line);
    EXPECT_EQ(fault.message, hostile.message);
  }
}

// Scores at the edge of every bound build, and no module is larger than the limit says.
TEST(Score, ScoresAtTheBoundsBuildWithinTheModuleLimit) {
  // This score starts without the shared head, because it gives samples 1 to 31 and patterns 0 to
  // 63 itself and a number may be given only once. The 8chn format goes with the eight channels
  // written below.
  std::string every_sample = "title at the bounds\nformat 8chn\n";
  // 31 samples, 131072 bytes in all; the last of the longest cycle, with a second voice.
  for (int n = 1; n <= 30; ++n)
    every_sample += "sample " + std::to_string(n) + " s noise length=4096\n";
  // The thirty samples above take 30 x 4096 = 122880 bytes, which leaves 8192 of the 131072. This
  // one takes exactly that: 1024 x 8. A longer length above or one more cycle here would be
  // refused.
  every_sample += "sample 31 s sine cycle=1024 cycles=8 beat=1 loop\n";
  // 64 rows is the most a phrase may hold and just what a channel needs, so each channel below can
  // be this one phrase.
  every_sample += "phrase a = .*64\n";
  // Patterns 0 to 63 with channels 1 to 8 are the full ranges the hostile cases step past with
  // pattern 64 and channel 9; together they make 512 channels of 64 rows.
  for (int p = 0; p < 64; ++p) {
    every_sample += "pattern " + std::to_string(p) + "\n";
    for (int c = 1; c <= 8; ++c) every_sample += std::to_string(c) + " = @a\n";
    every_sample += "end\n";
  }
  // 128 entries, all naming the highest pattern number.
  every_sample += "order" + Repeated(" 63", 128) + "\n";
  // The noise length is 131040 because the head's sample already holds 32 of the 131072 bytes. The
  // drawn sample has 512 pairs, so 1024 values, and 127 cycles make 130048 bytes; a 128th would
  // make 131072, past the 131070 one sample may hold. substr(14) cuts off the head's own title
  // line, "title hostile" and its newline, so a changed title there needs a new count.
  const std::string bounds[] = {
      every_sample,
      std::string(kScoreHead) + "sample 2 x noise length=131040 seed=4294967295 smooth=1\n",
      std::string(kScoreHead) + "sample 2 x data cycles=127 :" + Repeated(" -127 127", 512) + "\n",
      "title\n" + std::string(kScoreHead).substr(14),  // a title with no name
      std::string(kScoreHead) + "\f\n \v\n",           // lines of other white space
      // a sample given after the phrase that plays it; a title's spaces before a comment
      std::string(kScoreHead) + "phrase a = C-2:2\nsample 2 x noise\n",
      "title " + std::string(20, 't') + "   # twenty\n" + std::string(kScoreHead).substr(14),
  };
  for (const std::string& score : bounds) {
    // Only the start of the score goes into the trace, since some of these run to thousands of
    // characters; substr stops early where a score is shorter.
    SCOPED_TRACE(score.substr(0, 40));
    ScoreFault fault;
    const std::optional<std::string> module = ModuleFromScore(score, "", &fault);
    // ASSERT, because the next line dereferences the module.
    ASSERT_TRUE(module) << fault.line << ": " << fault.message;
    EXPECT_LE(module->size(), kMaxScoreModuleBytes);
  }
}

// A byte-order mark before the first statement is let go; anywhere else it starts a word.
TEST(Score, AByteOrderMarkAtTheStartIsLetGo) {
  // U+FEFF in UTF-8, three bytes.
  const std::string mark = "\xEF\xBB\xBF";
  ScoreFault fault;
  const std::optional<std::string> plain = ModuleFromScore(kScoreHead, "", &fault);
  const std::optional<std::string> marked = ModuleFromScore(mark + kScoreHead, "", &fault);
  ASSERT_TRUE(marked) << fault.line << ": " << fault.message;
  // The whole modules are compared byte for byte, so the mark may not leak into the title or
  // anything else. Both being empty cannot pass, as the line above has shown that the marked one
  // holds a module.
  EXPECT_EQ(marked, plain);
  EXPECT_FALSE(ModuleFromScore(std::string(kScoreHead) + mark + "order 0\n", "", &fault));
  EXPECT_EQ(fault.line, kFirstLine);
}

}  // namespace
}  // namespace vz
