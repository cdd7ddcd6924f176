// Scores: the project's tune writer. A text score made into a MOD module.
//
// A score is a list of statements; an indented line continues the one above (except channel
// lines and "end" inside a pattern), and '#' after white space starts a comment.
//
//   title NAME            the song's name (20 characters at most)
//   format KIND           mk (4 channels, "M.K."), flt4, flt8, 6chn, 8chn, st15 (15 samples)
//   sample N NAME WAVE [key=value ...] [loop] [: data ...]
//                         N 1-31 (1-15 for st15), NAME 22 characters at most. WAVE: sine square
//                         saw triangle pulse (`cycles` cycles of `cycle` bytes; `width` % for
//                         pulse; `beat` detunes a second voice), data (one cycle drawn as values
//                         -127 to 127 after ':'; `cycles`, `beat`), and the hits, `length` bytes
//                         with a low-pass `smooth`: noise and hat (`seed`), kick (a sine sweeping
//                         from `start` to `end` Hz), snare (noise and a `tone`, `seed`); all take
//                         `volume` (0-64), `half` (ms in which the sound halves), `amp` and
//                         `loop`, and no key the wave does not use. Every sample comes out centred
//                         on zero and starting on it: a wave where it rises through zero, with
//                         its edges smoothed over a byte; a hit faded in over 2 ms
//   phrase NAME = TOKENS  a run of rows to use in patterns
//   pattern N             N 0-63, given once; then lines "CHANNEL = TOKENS" (channels 1-8, each
//                         once, of 64 rows), then "end"
//   order N N N ...       the song's pattern order (1-128 patterns, each given)
//
// Tokens, one row each: "." (nothing), "C-2" or "C#2" (a note, octaves 1-3), ".:5" (sample 5,
// which the score gives somewhere), "./A04" (effect and parameter in hex), combined as
// "C-2:5/A04"; "TOKEN*N" repeats a token (1 to 64 times); "@NAME", "@NAME+5", "@NAME-12" put in
// a phrase, transposed by semitones.
//
// A score is made into its module each time an issue is read, so every score is read within
// bounds, each checked before the memory or the time it would take is spent: a score of at most
// 1 MB; a phrase, like a pattern's channel, of at most 64 rows, and at most 1024 phrases; each
// sample given once; every key of a sample in its range, checked on the number as written
// (amp 0-16, beat -1000 to 1000, cycle 1-1024 bytes, cycles and length 1-131070, end, start
// and tone 0-20000 Hz, half 0-60000 ms, seed 0-4294967295, smooth 0-1, volume 0-64, width
// 0-100 %; no other key); a data sample's values -127 to 127, at most 1024 of them; a sample of
// at most 131070 bytes (`cycle` times `cycles`, or `length`), and 131072 bytes of samples in
// all. A module that comes out holds at most kMaxScoreModuleBytes. Every fault is told on the
// line of the statement it is in (0 only for one of the whole score: its size, no order); a
// UTF-8 byte-order mark before the first line is let go.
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
