// Scores: the project's tune writer. A text score made into a MOD module.
//
// The format (statements, tokens, the samples it draws) and its bounds are described for the
// people who write scores in docs/score-format.md, installed with the other docs: a change to
// what a score may say is a change there too. Every bound is checked before the memory or the
// time it would take is spent, since a score is made into its module each time an issue is read.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vz {

inline constexpr std::size_t kMaxScoreBytes = std::size_t{1} << 20;  // 1 MB
inline constexpr int kScoreRows = 64;                                // of a pattern's channel
inline constexpr int kMaxScorePhrases = 1024;
inline constexpr int kMaxSampleBytes = 131070;  // MOD keeps a length in 16-bit words
inline constexpr int kMaxCycleBytes = 1024;     // a cycle of 1024 bytes plays at 8 Hz at C-2
// All the samples of a score together: each byte costs the writer 32 points of its wave, or 64
// with `beat`, and a score is made into its module every time the issue is read.
inline constexpr int kMaxScoreSampleBytes = 131072;  // 128 KB
// The largest module a score makes: the header, 64 patterns of 8 channels, the samples.
inline constexpr std::size_t kMaxScoreModuleBytes =
    1084 + std::size_t{64} * kScoreRows * 8 * 4 + kMaxScoreSampleBytes;

// Where a score goes wrong: its line (0 when the fault is the whole score's) and what is wrong.
struct ScoreFault {
  int line = 0;
  std::string message;
};

// The MOD module the score describes, in the score's own format or in `format` when that is
// not empty; nothing, with `fault` set, when the score is wrong.
std::optional<std::string> ModuleFromScore(std::string_view score, std::string_view format,
                                           ScoreFault* fault);

}  // namespace vz
