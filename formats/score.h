// Scores: the project's tune writer. A text score made into a MOD module.
//
// A score is a list of statements; an indented line continues the one above (except channel
// lines and "end" inside a pattern), and '#' after white space starts a comment.
//
//   title NAME            the song's name (20 characters at most)
//   format KIND           mk (4 channels, "M.K."), flt4, flt8, 6chn, 8chn, st15 (15 samples)
//   sample N NAME WAVE [key=value ...] [loop] [: data ...]
//                         WAVE: sine square saw triangle pulse (`cycles` cycles of `cycle`
//                         bytes; `width` % for pulse; `beat` detunes a second voice), data
//                         (one cycle drawn as values -127 to 127 after ':'), noise (`smooth`),
//                         kick (a sine sweeping from `start` to `end` Hz), snare (noise and a
//                         `tone`), hat; all take `length`, `volume` (0-64), `half` (ms in which
//                         the sound halves), `amp` and `loop`. Every sample comes out centred
//                         on zero and starting on it: a wave where it rises through zero, with
//                         its edges smoothed over a byte; a hit faded in over 2 ms
//   phrase NAME = TOKENS  a run of rows to use in patterns
//   pattern N             then lines "CHANNEL = TOKENS" (64 rows per channel), then "end"
//   order N N N ...       the song's pattern order
//
// Tokens, one row each: "." (nothing), "C-2" or "C#2" (a note, octaves 1-3), ".:5" (sample),
// "./A04" (effect and parameter in hex), combined as "C-2:5/A04"; "TOKEN*N" repeats a token;
// "@NAME", "@NAME+5", "@NAME-12" put in a phrase, transposed by semitones.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vz {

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
