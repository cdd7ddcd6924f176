#include "authoring/score.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "formats/byte_order_mark.h"

namespace vz {

namespace {

constexpr int kRows = kScoreRows;
constexpr std::size_t kTitleLength = 20;       // a module's title
constexpr std::size_t kSampleNameLength = 22;  // a sample's name in a module
constexpr double kBaseRateHz = 8287.1;         // a sample played at C-2
constexpr double kPi = 3.14159265358979323846;

// ProTracker periods for C-1 to B-3.
constexpr int kPeriods[36] = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                              428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                              214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

struct Cell {
  int note = -1;  // 0-35 for C-1 to B-3
  int sample = 0;
  int effect = 0;
  int param = 0;
};

struct Sample {
  std::string name;
  std::vector<int8_t> data;
  int volume = 64;
  int loop_start = 0;
  int loop_length = 0;  // 0: no loop
};

// The MOD kinds a score is written as: its signature, channels and samples.
struct ModFormat {
  std::string_view name;
  std::string_view signature;  // none for st15
  int channels = 4;
  int samples = 31;
};
constexpr ModFormat kFormats[] = {
    {"mk", "M.K.", 4, 31},   {"flt4", "FLT4", 4, 31}, {"flt8", "FLT8", 8, 31},
    {"6chn", "6CHN", 6, 31}, {"8chn", "8CHN", 8, 31}, {"st15", "", 4, 15},
};

const ModFormat* FindFormat(std::string_view name) {
  for (const ModFormat& f : kFormats)
    if (f.name == name) return &f;
  return nullptr;
}

std::string FormatNames() {
  std::string names;
  for (const ModFormat& f : kFormats) names += (names.empty() ? "" : ", ") + std::string(f.name);
  return names;
}

struct Score {
  std::string title;
  std::string format = "mk";
  std::map<int, Sample> samples;
  std::map<int, int> sample_lines;  // where each sample is given
  std::map<int, int> sample_uses;   // the first line each sample number is played on
  std::map<std::string, std::vector<Cell>> phrases;
  std::map<int, std::map<int, std::vector<Cell>>> patterns;  // pattern, channel (1-based), rows
  std::map<int, int> pattern_lines;                          // where each pattern starts
  std::map<int, std::map<int, int>> channel_lines;           // pattern, channel: its line
  std::vector<int> order;
  std::vector<int> order_lines;  // the line of each entry of the order
};

[[noreturn]] void Fail(int line, const std::string& message) {
  throw ScoreFault{line, message};
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

int ToInt(const std::string& s, int line) {
  try {
    std::size_t used = 0;
    const int v = std::stoi(s, &used, 0);
    if (used != s.size()) Fail(line, "not a number: " + s);
    return v;
  } catch (const std::logic_error&) {
    Fail(line, "not a number: " + s);
  }
}

double ToDouble(const std::string& s, int line) {
  try {
    std::size_t used = 0;
    const double v = std::stod(s, &used);
    if (used != s.size()) Fail(line, "not a number: " + s);
    return v;
  } catch (const std::logic_error&) {
    Fail(line, "not a number: " + s);
  }
}

int ParseNote(const std::string& s, int line) {
  static const std::string kNames = "C-C#D-D#E-F-F#G-G#A-A#B-";
  const std::string form = " (a note is C-2 or C#2: a letter C to B, - or #, an octave 1-3)";
  if (s.size() != 3) Fail(line, "bad note: " + s + form);
  const std::size_t at = kNames.find(s.substr(0, 2));
  if (at == std::string::npos || at % 2 != 0) Fail(line, "bad note: " + s + form);
  const int octave = s[2] - '0';
  if (octave < 1 || octave > 3) Fail(line, "octave out of range (1-3): " + s);
  return (octave - 1) * 12 + static_cast<int>(at / 2);
}

Cell ParseCell(const std::string& token, int line) {
  Cell c;
  if (token == ".") return c;
  std::string rest = token;
  const std::size_t slash = rest.find('/');
  if (slash != std::string::npos) {
    const std::string fx = rest.substr(slash + 1);
    if (fx.size() != 3 || fx.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
      Fail(line, "an effect is three hex digits: " + token);
    const int v = std::stoi(fx, nullptr, 16);
    c.effect = v >> 8;
    c.param = v & 0xFF;
    rest = rest.substr(0, slash);
  }
  const std::size_t colon = rest.find(':');
  if (colon != std::string::npos) {
    c.sample = ToInt(rest.substr(colon + 1), line);
    if (c.sample < 1 || c.sample > 31)
      Fail(line, "sample " + rest.substr(colon + 1) + " in " + token +
                     " is out of range: samples are 1 to 31");
    rest = rest.substr(0, colon);
  }
  if (!rest.empty() && rest != ".") c.note = ParseNote(rest, line);
  return c;
}

// The rows of the tokens from `from` on, after those `rows` holds. No channel holds more than
// 64 rows, and so no phrase is longer: the rows are counted before they are made, so that
// phrases of phrases cannot grow without end.
void AppendTokens(Score& score, const std::vector<std::string>& tokens, std::size_t from, int line,
                  const std::string& what, std::vector<Cell>& rows) {
  for (std::size_t i = from; i < tokens.size(); ++i) {
    std::string token = tokens[i];
    int repeat = 1;
    const std::size_t star = token.rfind('*');
    if (star != std::string::npos) {
      repeat = ToInt(token.substr(star + 1), line);
      if (repeat < 1 || repeat > kRows) Fail(line, "a token repeats 1 to 64 times: " + token);
      token = token.substr(0, star);
    }
    std::vector<Cell> unit;
    if (!token.empty() && token[0] == '@') {
      std::string name = token.substr(1);
      int shift = 0;
      const std::size_t sign = name.find_first_of("+-");
      if (sign != std::string::npos) {
        shift = ToInt(name.substr(sign), line);
        if (shift < -35 || shift > 35) Fail(line, "transposed out of range: " + token);
        name = name.substr(0, sign);
      }
      const auto found = score.phrases.find(name);
      if (found == score.phrases.end())
        Fail(line,
             "no phrase named " + name + " above this line (a phrase is given before it is used)");
      unit = found->second;
      for (Cell& c : unit) {
        if (c.note < 0) continue;
        c.note += shift;
        if (c.note < 0 || c.note > 35) Fail(line, "transposed out of range: " + token);
      }
    } else {
      unit.push_back(ParseCell(token, line));
      // Where a sample is first played, for a fault when the score never gives it.
      if (unit.back().sample) score.sample_uses.emplace(unit.back().sample, line);
    }
    // Both at most 64, so the product cannot overflow.
    if (rows.size() + unit.size() * static_cast<std::size_t>(repeat) > kRows) {
      Fail(line, what + " runs past 64 rows, the most a pattern's channel holds");
    }
    for (int r = 0; r < repeat; ++r) rows.insert(rows.end(), unit.begin(), unit.end());
  }
}

// ---------------------------------------------------------------- sample synthesis

struct Noise {
  uint32_t state = 0x1234567;
  double Next() {  // -1 to 1
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
  }
};

double Wave(const std::string& kind, double phase, double width) {
  const double p = phase - std::floor(phase);
  if (kind == "sine") return std::sin(2 * kPi * p);
  if (kind == "square") return p < 0.5 ? 1.0 : -1.0;
  if (kind == "pulse") return p < width ? 1.0 : -1.0;
  if (kind == "saw") return 2 * p - 1;
  return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;  // triangle
}

bool IsPeriodic(const std::string& kind) {
  return kind == "data" || kind == "sine" || kind == "square" || kind == "saw" ||
         kind == "triangle" || kind == "pulse";
}

bool IsHit(const std::string& kind) {
  return kind == "noise" || kind == "hat" || kind == "snare" || kind == "kick";
}

// A sample's keys, the values each takes and the waves that use it. Every value is checked
// here, on the number as read, before it becomes an integer or sizes anything: a value out of
// range (or not a number at all, as "nan") is refused, and so is a key the wave would not use,
// since it would do nothing.
enum class Waves { kAll, kPeriodic, kDrawnByCycle, kPulse, kHits, kNoisyHits, kKick, kSnare };
struct SampleKey {
  std::string_view name;
  double low = 0;
  double high = 0;
  Waves waves = Waves::kAll;
};
constexpr SampleKey kSampleKeys[] = {
    {"amp", 0, 16, Waves::kAll},
    {"beat", -1000, 1000, Waves::kPeriodic},
    {"cycle", 1, kMaxCycleBytes, Waves::kDrawnByCycle},
    {"cycles", 1, kMaxSampleBytes, Waves::kPeriodic},
    {"end", 0, 20000, Waves::kKick},
    {"half", 0, 60000, Waves::kAll},
    {"length", 1, kMaxSampleBytes, Waves::kHits},
    {"seed", 0, 4294967295.0, Waves::kNoisyHits},
    {"smooth", 0, 1, Waves::kHits},
    {"start", 0, 20000, Waves::kKick},
    {"tone", 0, 20000, Waves::kSnare},
    {"volume", 0, 64, Waves::kAll},
    {"width", 0, 100, Waves::kPulse},
};

bool WaveTakes(Waves waves, const std::string& kind) {
  switch (waves) {
    case Waves::kAll:
      return true;
    case Waves::kPeriodic:
      return IsPeriodic(kind);
    case Waves::kDrawnByCycle:  // a data sample's cycle is as long as its values
      return IsPeriodic(kind) && kind != "data";
    case Waves::kPulse:
      return kind == "pulse";
    case Waves::kHits:
      return IsHit(kind);
    case Waves::kNoisyHits:  // a kick is a sine alone
      return IsHit(kind) && kind != "kick";
    case Waves::kKick:
      return kind == "kick";
    case Waves::kSnare:
      return kind == "snare";
  }
  return false;
}

std::string Number(double v) {
  std::ostringstream out;
  out << std::setprecision(12) << v;
  return out.str();
}

// The keys a "sample" statement gives, each within its range, and whether the sample loops.
struct SampleKeys {
  std::map<std::string, double> values;
  bool loop = false;

  double Get(const std::string& key, double fallback) const {
    const auto found = values.find(key);
    return found == values.end() ? fallback : found->second;
  }
};

const SampleKey& KnownKey(const std::string& key, int line) {
  const auto known = std::find_if(std::begin(kSampleKeys), std::end(kSampleKeys),
                                  [&](const SampleKey& k) { return k.name == key; });
  if (known == std::end(kSampleKeys)) {
    std::string keys;
    for (const SampleKey& k : kSampleKeys) keys += (keys.empty() ? "" : ", ") + std::string(k.name);
    Fail(line, "unknown key " + key + "; a sample takes " + keys + " and loop");
  }
  return *known;
}

// A fault for a key the wave does not use, naming those it does.
void CheckWaveTakes(const SampleKey& key, const std::string& kind, const std::string& word,
                    int line) {
  if (WaveTakes(key.waves, kind)) return;
  std::string keys;
  for (const SampleKey& k : kSampleKeys)
    if (WaveTakes(k.waves, kind)) keys += (keys.empty() ? "" : ", ") + std::string(k.name);
  Fail(line, word + ": a " + kind + " sample does not take " + std::string(key.name) +
                 "; it takes " + keys + " and loop");
}

// The words after "sample N NAME WAVE": "loop", and key=value (a key given twice keeps its last).
SampleKeys ReadSampleKeys(const std::vector<std::string>& w, int line) {
  SampleKeys keys;
  const std::string& kind = w[3];
  for (std::size_t i = 4; i < w.size(); ++i) {
    if (w[i] == "loop") {
      keys.loop = true;
      continue;
    }
    const std::size_t eq = w[i].find('=');
    if (eq == std::string::npos) Fail(line, "expected key=value: " + w[i]);
    const std::string key = w[i].substr(0, eq);
    const SampleKey& known = KnownKey(key, line);
    const double v = ToDouble(w[i].substr(eq + 1), line);
    if (!(v >= known.low && v <= known.high)) {
      Fail(line, w[i] + " is out of range: " + key + " takes " + Number(known.low) + " to " +
                     Number(known.high));
    }
    CheckWaveTakes(known, kind, w[i], line);
    keys.values[key] = v;
  }
  return keys;
}

// A sample's bytes, even (MOD counts them in words), checked against what the score has left.
void CheckSampleFits(int length, int bytes_left, int line) {
  const int bytes = length + length % 2;
  if (bytes > bytes_left) {
    Fail(line, "the sample takes " + std::to_string(bytes) + " bytes, and the score's samples " +
                   "hold at most " + std::to_string(kMaxScoreSampleBytes) + " in all (" +
                   std::to_string(bytes_left) + " left)");
  }
}

// The amplitude at byte i of a sound that halves every `half_ms` ms; 0: steady.
double Envelope(double half_ms, int i) {
  return half_ms > 0 ? std::pow(0.5, i * 1000.0 / kBaseRateHz / half_ms) : 1.0;
}

// A sample's sound before it becomes bytes: values of about -1 to 1, and its loop in bytes.
struct Sound {
  std::vector<double> values;
  int loop_start = 0;
  int loop_length = 0;  // 0: no loop
};

// The values after ':' of a data sample: one cycle of at most 1024 of them.
void CheckDataValueCount(const std::vector<std::string>& values, bool drawn, int line) {
  if (drawn && values.empty()) Fail(line, "a data sample needs values after ':'");
  if (!drawn && !values.empty()) Fail(line, "only a data sample takes values after ':'");
  if (values.size() > static_cast<std::size_t>(kMaxCycleBytes)) {
    Fail(line, "a data sample draws " + std::to_string(values.size()) +
                   " values; a cycle has at most " + std::to_string(kMaxCycleBytes));
  }
}

void CheckCycleBytes(int cycle, int cycles, int line) {
  // Each at most 131070, so the product fits.
  if (static_cast<long long>(cycle) * cycles > kMaxSampleBytes) {
    Fail(line, "the sample would be " + std::to_string(cycle) + " x " + std::to_string(cycles) +
                   " = " + std::to_string(static_cast<long long>(cycle) * cycles) +
                   " bytes; a sample holds at most " + std::to_string(kMaxSampleBytes));
  }
}

// The values after ':' as levels -1 to 1 (given -127 to 127).
std::vector<double> ReadDataValues(const std::vector<std::string>& values, int line) {
  std::vector<double> levels;
  for (const auto& value : values) {
    const int drawn_value = ToInt(value, line);
    if (drawn_value < -127 || drawn_value > 127) {
      Fail(line, "data value " + value + " is out of range: values run -127 to 127");
    }
    levels.push_back(drawn_value / 127.0);
  }
  return levels;
}

// The wave of a periodic sample as a function of its phase (in cycles of `cycle` bytes): a
// waveform or the data values, and a second voice running `beat` cycles faster over the whole
// sound, so that the two beat against each other and the loop still joins up.
struct PeriodicWave {
  std::string kind;
  bool from_data = false;      // drawn from the data values rather than from a waveform
  std::vector<double> levels;  // a data sample's
  int cycle = 0;
  int cycles = 0;
  double width = 0;  // of a pulse's high part, 0-1
  double beat = 0;

  double At(double phase) const {
    if (!from_data) return Wave(kind, phase, width);
    const double p = (phase - std::floor(phase)) * cycle;
    return levels[static_cast<std::size_t>(p) % levels.size()];
  }
  double Point(double phase) const {
    const double x = At(phase);
    return beat != 0 ? 0.5 * (x + At(phase * (cycles + beat) / cycles)) : x;
  }
};

// Each byte is the wave's average over its own span, so that an edge falls between two levels
// instead of jumping (and aliasing less); `offset` slides the wave under the bytes.
constexpr int kSteps = 32;

double ByteValue(const PeriodicWave& wave, int i, double offset) {
  double sum = 0;
  for (int k = 0; k < kSteps; ++k)
    sum += wave.Point((i + offset + (k + 0.5) / kSteps - 0.5) / wave.cycle);
  return sum / kSteps;
}

// Where the wave rises through zero (less `mean`), so that a note starts without a click: the
// offset, in bytes, of the 64 a byte across a cycle that comes nearest.
double RisingZeroOffset(const PeriodicWave& wave, double mean) {
  // Each offset tried is the average of 32 points of the wave; the points of neighbouring
  // offsets fall on one grid of 1/64 byte (sums of small binary fractions, so exact). Each point
  // is drawn once and kept, and every average is the one ByteValue makes.
  std::vector<double> grid(static_cast<std::size_t>(64 * wave.cycle + 128));
  std::vector<char> drawn_yet(grid.size(), 0);
  auto searched_value = [&](int i, int step) {
    double sum = 0;
    for (int k = 0; k < kSteps; ++k) {
      const std::size_t n = static_cast<std::size_t>(64 * i + step + 2 * k);
      if (!drawn_yet[n]) {
        grid[n] = wave.Point((i + step / 64.0 + (k + 0.5) / kSteps - 0.5) / wave.cycle);
        drawn_yet[n] = 1;
      }
      sum += grid[n];
    }
    return sum / kSteps;
  };
  double start = 0, best = 2;
  for (int step = 0; step < wave.cycle * 64; ++step) {
    const double here = searched_value(0, step) - mean;
    // The rise is looked at only where the wave is nearer zero than the best so far.
    if (std::abs(here) < best && searched_value(1, step) - mean > here) {
      best = std::abs(here);
      start = step / 64.0;
    }
  }
  return start;
}

// A periodic sound: `cycles` cycles of `cycle` bytes each, drawn from a waveform or from the
// data values, centred, starting on a rise through zero, at full scale under its envelope.
Sound DrawPeriodic(const std::string& kind, const SampleKeys& keys, const std::string& data,
                   int line, int bytes_left) {
  const bool drawn = kind == "data";
  const auto values = Words(data);
  CheckDataValueCount(values, drawn, line);
  PeriodicWave wave;
  wave.kind = kind;
  wave.from_data = drawn;
  wave.cycle = drawn ? static_cast<int>(values.size()) : static_cast<int>(keys.Get("cycle", 32));
  wave.cycles = static_cast<int>(keys.Get("cycles", 1));
  CheckCycleBytes(wave.cycle, wave.cycles, line);
  wave.width = keys.Get("width", 25) / 100.0;
  wave.beat = keys.Get("beat", 0);
  wave.levels = ReadDataValues(values, line);
  const int length = wave.cycle * wave.cycles;
  CheckSampleFits(length, bytes_left, line);
  // Centred: a pulse of 30% spends more time low than high, and that offset would thump
  // with every note. The mean over the whole sound is the same wherever it starts.
  double mean = 0;
  for (int i = 0; i < length; ++i) mean += ByteValue(wave, i, 0);
  mean /= length;
  const double start = RisingZeroOffset(wave, mean);
  double peak = 0;
  std::vector<double> centred;
  for (int i = 0; i < length; ++i) {
    centred.push_back(ByteValue(wave, i, start) - mean);
    peak = std::max(peak, std::abs(centred.back()));
  }
  const double half_ms = keys.Get("half", 0);
  Sound sound;
  for (int i = 0; i < length; ++i)
    sound.values.push_back(centred[i] / std::max(peak, 1e-9) * Envelope(half_ms, i));
  if (keys.loop) {
    // A steady sound loops whole; a decaying one holds its last cycle.
    const int size = static_cast<int>(sound.values.size());
    sound.loop_start = half_ms == 0 ? 0 : size - wave.cycle;
    sound.loop_length = size - sound.loop_start;
  }
  return sound;
}

// The voice of a hit, one byte after another: a kick's sine sweeping down from `start` to `end`
// Hz, a hat's noise with only its high end, a snare's noise over a falling tone, or noise.
struct HitVoice {
  std::string kind;
  double start_hz = 0;
  double end_hz = 0;
  double tone_hz = 0;
  Noise noise;
  double phase = 0;
  double previous = 0;  // the hat's last noise

  double Next(double t) {  // t: 0 to 1 through the sound
    if (kind == "kick") {
      const double hz = end_hz + (start_hz - end_hz) * std::pow(1 - t, 3);
      phase += hz / kBaseRateHz;
      return std::sin(2 * kPi * phase);
    }
    if (kind == "hat") {
      const double n = noise.Next();
      const double x = n - previous;
      previous = n;
      return x;
    }
    if (kind == "snare") {
      phase += tone_hz * (1 - 0.3 * t) / kBaseRateHz;
      return 0.6 * noise.Next() + 0.5 * std::sin(2 * kPi * phase) * std::pow(1 - t, 4);
    }
    return noise.Next();
  }
};

// Centred as well, then faded in over 2 ms and out over the last 64 bytes, so that a hit starts
// and ends at zero.
void CentreAndFade(std::vector<double>& v) {
  const int length = static_cast<int>(v.size());
  double mean = 0;
  for (double x : v) mean += x;
  mean /= static_cast<double>(std::max<std::size_t>(1, v.size()));
  for (int i = 0; i < length; ++i) {
    const double fade = std::min({1.0, i / 16.0, (length - i) / 64.0});
    v[static_cast<std::size_t>(i)] = (v[static_cast<std::size_t>(i)] - mean) * fade;
  }
}

// A hit of `length` bytes: its voice through a one-pole low-pass (`smooth`), under its envelope.
Sound DrawHit(const std::string& kind, const SampleKeys& keys, int line, int bytes_left) {
  const int length = static_cast<int>(keys.Get("length", 2000));
  CheckSampleFits(length, bytes_left, line);
  HitVoice voice;
  voice.kind = kind;
  voice.start_hz = keys.Get("start", 160);
  voice.end_hz = keys.Get("end", 45);
  voice.tone_hz = keys.Get("tone", 180);
  voice.noise.state = static_cast<uint32_t>(keys.Get("seed", 1)) * 2654435761u + 1;
  const double smooth = keys.Get("smooth", kind == "noise" ? 0.5 : 0.0);
  const double half_ms = keys.Get("half", 0);
  Sound sound;
  double low = 0;
  for (int i = 0; i < length; ++i) {
    low += (voice.Next(static_cast<double>(i) / length) - low) * (1 - smooth);
    sound.values.push_back(low * Envelope(half_ms, i));
  }
  CentreAndFade(sound.values);
  if (keys.loop) sound.loop_length = length;
  return sound;
}

// The sound as MOD keeps it: bytes scaled by `amp`, an even number of them, and a loop starting
// and running an even number of bytes.
void PutSound(Sound sound, double amp, int line, Sample& s) {
  std::vector<double>& v = sound.values;
  if (v.size() % 2) v.push_back(v.empty() ? 0 : v.back());
  if (v.size() > static_cast<std::size_t>(kMaxSampleBytes)) Fail(line, "sample too long");
  for (double x : v) {
    s.data.push_back(static_cast<int8_t>(std::clamp(std::lround(x * amp * 127), -128L, 127L)));
  }
  s.loop_start = sound.loop_start;
  s.loop_length = sound.loop_length;
  if (s.loop_length % 2) --s.loop_length;
  if (s.loop_start % 2) ++s.loop_start, s.loop_length -= 1;
}

// The sample of a "sample" statement, of at most `bytes_left` bytes: its size is known from its
// keys, and checked, before it is drawn.
Sample MakeSample(const std::vector<std::string>& w, const std::string& data, int line,
                  int bytes_left) {
  if (w.size() < 4) Fail(line, "expected: sample N NAME WAVE ...");
  const std::string& kind = w[3];
  if (!IsPeriodic(kind) && !IsHit(kind)) {
    Fail(line, "unknown waveform " + kind +
                   "; the waves are sine, square, saw, triangle, pulse, data, noise, kick, "
                   "snare and hat");
  }
  if (w[2].size() > kSampleNameLength) {
    Fail(line, "the sample's name " + w[2] + " has " + std::to_string(w[2].size()) +
                   " characters; a module keeps " + std::to_string(kSampleNameLength));
  }
  const SampleKeys keys = ReadSampleKeys(w, line);
  Sound sound;
  if (IsPeriodic(kind)) {
    sound = DrawPeriodic(kind, keys, data, line, bytes_left);
  } else {
    CheckDataValueCount(Words(data), false, line);
    sound = DrawHit(kind, keys, line, bytes_left);
  }
  Sample s;
  s.name = w[2];
  std::replace(s.name.begin(), s.name.end(), '_', ' ');
  s.volume = static_cast<int>(keys.Get("volume", 64));
  PutSound(std::move(sound), keys.Get("amp", 0.95), line, s);
  return s;
}

// ---------------------------------------------------------------- reading the score

// A statement of the score: its text, continuation lines joined on, and the line it starts on.
struct Statement {
  int line = 0;
  std::string text;
};

// '#' after white space (or first on the line) starts a comment; in "C#2" it is a sharp.
void DropComment(std::string& raw) {
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '#' && (i == 0 || raw[i - 1] == ' ' || raw[i - 1] == '\t')) {
      raw.erase(i);
      return;
    }
  }
}

// An indented line goes on with the statement above, unless it starts a channel's rows
// ("2 = ...") or ends a pattern.
bool GoesOnAbove(const std::string& raw, const std::vector<std::string>& words) {
  const bool starts_rows = words.size() > 1 && words[1] == "=";
  return (raw[0] == ' ' || raw[0] == '\t') && !starts_rows && words[0] != "end";
}

// The score's statements, comments dropped and continuation lines joined.
std::vector<Statement> ReadStatements(std::istream& in) {
  std::vector<Statement> statements;
  bool in_pattern_head = false;  // the last statement is "pattern N", which nothing continues
  std::string raw;
  for (int number = 1; std::getline(in, raw); ++number) {
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    DropComment(raw);
    // A line of white space of any kind (a form feed, a vertical tab) holds no statement.
    const std::vector<std::string> words = Words(raw);
    if (words.empty()) continue;
    if (!statements.empty() && !in_pattern_head && GoesOnAbove(raw, words)) {
      statements.back().text += " " + raw;
    } else {
      statements.push_back({number, raw});
      in_pattern_head = words[0] == "pattern";
    }
  }
  return statements;
}

void ReadTitle(Score& score, const std::string& text, int line) {
  const std::size_t after = text.find("title") + 5;
  score.title = after < text.size() ? text.substr(after + 1) : "";
  // White space before a comment does not count in the name.
  const std::size_t shown = score.title.find_last_not_of(" \t") + 1;
  if (shown > kTitleLength) {
    Fail(line, "the title has " + std::to_string(shown) + " characters; a module's title holds " +
                   std::to_string(kTitleLength));
  }
}

// "format KIND", one of the MOD kinds the writer makes.
void ReadFormat(Score& score, const std::vector<std::string>& w, int line) {
  if (w.size() != 2) Fail(line, "expected: format KIND (" + FormatNames() + ")");
  if (!FindFormat(w[1]))
    Fail(line, "unknown format " + w[1] + "; the formats are " + FormatNames());
  score.format = w[1];
}

// The bytes the score's samples have left, of kMaxScoreSampleBytes.
int SampleBytesLeft(const Score& score) {
  int bytes_left = kMaxScoreSampleBytes;
  for (const auto& [number, sample] : score.samples) {
    bytes_left -= static_cast<int>(sample.data.size());
  }
  return bytes_left;
}

// "sample N NAME WAVE [key=value ...] [loop] [: data ...]", drawn within the bytes left.
void ReadSample(Score& score, const Statement& statement) {
  const std::string& text = statement.text;
  const int line = statement.line;
  const std::size_t colon = text.find(" : ");
  const std::string head = colon == std::string::npos ? text : text.substr(0, colon);
  const std::string data = colon == std::string::npos ? "" : text.substr(colon + 3);
  const auto hw = Words(head);
  if (hw.size() < 2) Fail(line, "expected: sample N NAME WAVE ...");
  const int n = ToInt(hw[1], line);
  if (n < 1 || n > 31) Fail(line, "sample " + hw[1] + " is out of range: samples are 1 to 31");
  // Once each: a sample costs its drawing, and a score of one sample given over and over
  // would cost it without end.
  if (const auto given = score.sample_lines.find(n); given != score.sample_lines.end()) {
    Fail(line, "sample " + std::to_string(n) + " is already given on line " +
                   std::to_string(given->second));
  }
  score.sample_lines[n] = line;
  score.samples[n] = MakeSample(hw, data, line, SampleBytesLeft(score));
}

// "phrase NAME = TOKENS": a phrase given again replaces the one before.
void ReadPhrase(Score& score, const std::vector<std::string>& w, int line) {
  if (w.size() < 3 || w[2] != "=") Fail(line, "expected: phrase NAME = TOKENS");
  if (!score.phrases.count(w[1]) && score.phrases.size() >= kMaxScorePhrases) {
    Fail(line, "phrase " + w[1] + " is one too many: a score holds at most " +
                   std::to_string(kMaxScorePhrases) + " phrases");
  }
  std::vector<Cell> rows;
  AppendTokens(score, w, 3, line, "phrase " + w[1], rows);
  score.phrases[w[1]] = std::move(rows);
}

// "pattern N": the pattern whose channels the lines up to "end" give.
// A pattern is given once: its channels given again would run on past their rows.
int ReadPatternHead(Score& score, const std::vector<std::string>& w, int line) {
  if (w.size() != 2) Fail(line, "expected: pattern N");
  const int pattern = ToInt(w[1], line);
  if (pattern < 0 || pattern > 63)
    Fail(line, "pattern " + w[1] + " is out of range: patterns are 0 to 63");
  if (const auto given = score.pattern_lines.find(pattern); given != score.pattern_lines.end()) {
    Fail(line, "pattern " + w[1] + " is already given on line " + std::to_string(given->second));
  }
  score.pattern_lines[pattern] = line;
  score.patterns[pattern];
  return pattern;
}

void ReadOrder(Score& score, const std::vector<std::string>& w, int line) {
  if (w.size() < 2) Fail(line, "the order names no pattern: order N N N ...");
  for (std::size_t i = 1; i < w.size(); ++i) {
    if (score.order.size() == 128) Fail(line, "the order has more than 128 entries");
    score.order.push_back(ToInt(w[i], line));
    score.order_lines.push_back(line);
  }
}

// A statement outside a pattern; the number of the pattern it opens, if it is "pattern N".
std::optional<int> ReadStatement(Score& score, const Statement& statement) {
  const std::vector<std::string> w = Words(statement.text);
  const std::string& what = w[0];
  const int line = statement.line;
  if (what == "title") {
    ReadTitle(score, statement.text, line);
  } else if (what == "format") {
    ReadFormat(score, w, line);
  } else if (what == "sample") {
    ReadSample(score, statement);
  } else if (what == "phrase") {
    ReadPhrase(score, w, line);
  } else if (what == "pattern") {
    return ReadPatternHead(score, w, line);
  } else if (what == "order") {
    ReadOrder(score, w, line);
  } else if (what == "end" || (w.size() > 1 && w[1] == "=")) {
    Fail(line, what + " outside a pattern: a channel's rows and end follow \"pattern N\"");
  } else {
    Fail(line, "unknown statement: " + what +
                   " (a score's statements are title, format, sample, phrase, pattern, order)");
  }
  return std::nullopt;
}

// "CHANNEL = TOKENS" inside a pattern.
void ReadChannel(Score& score, int pattern, const std::vector<std::string>& w, int line) {
  if (w.size() < 2 || w[1] != "=") {
    Fail(line, "expected: CHANNEL = TOKENS, or end (pattern " + std::to_string(pattern) +
                   " is given from line " + std::to_string(score.pattern_lines.at(pattern)) +
                   " to its end)");
  }
  const int channel = ToInt(w[0], line);
  if (channel < 1 || channel > 8)
    Fail(line, "channel " + w[0] + " is out of range: channels are 1 to 8");
  std::map<int, int>& lines = score.channel_lines[pattern];
  if (const auto given = lines.find(channel); given != lines.end()) {
    Fail(line, "channel " + w[0] + " of pattern " + std::to_string(pattern) +
                   " is already given on line " + std::to_string(given->second));
  }
  lines[channel] = line;
  AppendTokens(score, w, 2, line,
               "pattern " + std::to_string(pattern) + " channel " + std::to_string(channel),
               score.patterns[pattern][channel]);
}

// At a pattern's "end": each channel it gives holds all 64 rows, or is a fault on its own line.
void CheckPatternRows(const Score& score, int pattern) {
  for (const auto& [channel, rows] : score.patterns.at(pattern)) {
    if (rows.size() != kRows) {
      Fail(score.channel_lines.at(pattern).at(channel),
           "pattern " + std::to_string(pattern) + " channel " + std::to_string(channel) + " has " +
               std::to_string(rows.size()) + " rows, not 64");
    }
  }
}

// The whole score: every pattern ended, an order that names only patterns that are there, and
// every sample played given. Each fault is on its own line; the first of them is the one told.
void CheckWholeScore(const Score& score, std::optional<int> open_pattern) {
  if (open_pattern) {
    Fail(score.pattern_lines.at(*open_pattern),
         "pattern " + std::to_string(*open_pattern) + " has no end");
  }
  if (score.order.empty()) Fail(0, "the score has no order: give one, as \"order 0\"");
  std::vector<ScoreFault> faults;
  for (std::size_t i = 0; i < score.order.size(); ++i) {
    const int p = score.order[i];
    if (!score.patterns.count(p)) {
      faults.push_back({score.order_lines[i],
                        "the order names pattern " + std::to_string(p) + ", which is not there"});
    }
  }
  for (const auto& [sample, line] : score.sample_uses) {
    if (!score.samples.count(sample)) {
      faults.push_back({line, "sample " + std::to_string(sample) +
                                  " is played here but never given (\"sample " +
                                  std::to_string(sample) + " NAME WAVE ...\")"});
    }
  }
  const auto first =
      std::min_element(faults.begin(), faults.end(),
                       [](const ScoreFault& a, const ScoreFault& b) { return a.line < b.line; });
  if (first != faults.end()) throw ScoreFault(*first);
}

Score ReadScore(std::istream& in) {
  Score score;
  std::optional<int> pattern;  // the pattern being given, from "pattern N" to its "end"
  for (const Statement& statement : ReadStatements(in)) {
    if (!pattern) {
      pattern = ReadStatement(score, statement);
      continue;
    }
    const std::vector<std::string> w = Words(statement.text);
    if (w[0] == "end") {
      CheckPatternRows(score, *pattern);
      pattern.reset();
    } else {
      ReadChannel(score, *pattern, w, statement.line);
    }
  }
  CheckWholeScore(score, pattern);
  return score;
}

// ---------------------------------------------------------------- writing the module

void PutBe16(std::vector<uint8_t>& out, int v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

void PutText(std::vector<uint8_t>& out, const std::string& text, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) out.push_back(i < text.size() ? text[i] : 0);
}

void PutCell(std::vector<uint8_t>& out, const Cell& c) {
  const int period = c.note >= 0 ? kPeriods[c.note] : 0;
  out.push_back(static_cast<uint8_t>((c.sample & 0xF0) | (period >> 8)));
  out.push_back(static_cast<uint8_t>(period & 0xFF));
  out.push_back(static_cast<uint8_t>(((c.sample & 0x0F) << 4) | c.effect));
  out.push_back(static_cast<uint8_t>(c.param));
}

std::vector<uint8_t> WriteModule(const Score& score) {
  const std::string& f = score.format;
  const ModFormat* format = FindFormat(f);
  // Only a format asked for by the caller can be unknown here: the score's own is read so.
  if (!format) Fail(0, "unknown format " + f + "; the formats are " + FormatNames());
  const int channels = format->channels;
  const std::string signature(format->signature);
  const int sample_count = format->samples;
  if (!score.samples.empty() && score.samples.rbegin()->first > sample_count) {
    const int last = score.samples.rbegin()->first;
    Fail(score.sample_lines.at(last), "sample " + std::to_string(last) + " is past the " +
                                          std::to_string(sample_count) + " samples of format " + f);
  }
  std::vector<uint8_t> out;
  PutText(out, score.title, 20);
  for (int n = 1; n <= sample_count; ++n) {
    const auto found = score.samples.find(n);
    const Sample empty;
    const Sample& s = found == score.samples.end() ? empty : found->second;
    PutText(out, s.name, 22);
    PutBe16(out, static_cast<int>(s.data.size() / 2));
    out.push_back(0);  // finetune
    out.push_back(static_cast<uint8_t>(s.volume));
    PutBe16(out, s.loop_start / 2);
    PutBe16(out, s.loop_length > 0 ? s.loop_length / 2 : 1);
  }
  // FLT8 keeps each 8-channel pattern as two 4-channel halves; the order names the first.
  const bool halves = f == "flt8";
  out.push_back(static_cast<uint8_t>(score.order.size()));
  out.push_back(f == "st15" ? 0x78 : 0x7F);
  int highest = 0;
  for (std::size_t i = 0; i < 128; ++i) {
    const int p = i < score.order.size() ? score.order[i] : 0;
    highest = std::max(highest, p);
    out.push_back(static_cast<uint8_t>(halves ? p * 2 : p));
  }
  out.insert(out.end(), signature.begin(), signature.end());
  const Cell none;
  for (int p = 0; p <= highest; ++p) {
    const auto found = score.patterns.find(p);
    auto cell = [&](int channel, int row) -> const Cell& {
      if (found == score.patterns.end()) return none;
      const auto ch = found->second.find(channel);
      return ch == found->second.end() ? none : ch->second[static_cast<std::size_t>(row)];
    };
    const int parts = halves ? 2 : 1;
    const int width = halves ? 4 : channels;
    for (int part = 0; part < parts; ++part) {
      for (int row = 0; row < kRows; ++row) {
        for (int c = 1; c <= width; ++c) PutCell(out, cell(part * 4 + c, row));
      }
    }
  }
  for (int n = 1; n <= sample_count; ++n) {
    const auto found = score.samples.find(n);
    if (found == score.samples.end()) continue;
    std::vector<int8_t> data = found->second.data;
    if (found->second.loop_length == 0 && data.size() >= 2) data[0] = data[1] = 0;
    out.insert(out.end(), data.begin(), data.end());
  }
  return out;
}

}  // namespace

std::optional<std::string> ModuleFromScore(std::string_view text, std::string_view format,
                                           ScoreFault* fault) {
  try {
    if (text.size() > kMaxScoreBytes) {
      Fail(0, "the score is " + std::to_string(text.size()) + " bytes; a score holds at most " +
                  std::to_string(kMaxScoreBytes) + " (1 MB)");
    }
    std::istringstream in{std::string(WithoutByteOrderMark(text))};
    Score score = ReadScore(in);
    if (!format.empty()) score.format = std::string(format);
    const std::vector<uint8_t> module = WriteModule(score);
    return std::string(module.begin(), module.end());
  } catch (const ScoreFault& e) {
    if (fault) *fault = e;
  }
  return std::nullopt;
}

}  // namespace vz
