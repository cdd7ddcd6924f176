// The issue's own modules, as the build wrote them from their scores.
#include <gtest/gtest.h>
#include <xmp.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

struct ModuleSummary {
  bool loaded = false;
  std::string type;
  int channels = 0;
  int length_ms = 0;      // one pass through the order, before it loops
  std::set<int> effects;  // effect numbers in use (0 only where it is an arpeggio)
};

ModuleSummary Summarise(const std::string& path) {
  ModuleSummary s;
  xmp_context x = xmp_create_context();
  if (xmp_load_module(x, path.c_str()) == 0) {
    s.loaded = true;
    xmp_module_info info{};
    xmp_get_module_info(x, &info);
    const xmp_module& m = *info.mod;
    s.type = m.type;
    s.channels = m.chn;
    for (int p = 0; p < m.pat; ++p) {
      for (int c = 0; c < m.chn; ++c) {
        const xmp_track& t = *m.xxt[m.xxp[p]->index[c]];
        for (int r = 0; r < t.rows; ++r) {
          if (t.event[r].fxt != 0 || t.event[r].fxp != 0) s.effects.insert(t.event[r].fxt);
        }
      }
    }
    xmp_start_player(x, 22000, 0);
    xmp_frame_info frame{};
    xmp_get_frame_info(x, &frame);
    s.length_ms = frame.total_time;
    xmp_end_player(x);
    xmp_release_module(x);
  }
  xmp_free_context(x);
  return s;
}

TEST(MagazineModules, AreFourChannelTunesLongEnoughAndUseTheTrackerEffects) {
  const struct {
    const char* name;
    int min_ms;
  } modules[] = {{"MAGMUSIC.0", 90'000}, {"MAGMUSIC.1", 60'000}};
  for (const auto& m : modules) {
    SCOPED_TRACE(m.name);
    const ModuleSummary s = Summarise(std::string(VZ_ISSUE_DIR) + "/" + m.name);
    ASSERT_TRUE(s.loaded);
    EXPECT_NE(s.type.find("M.K."), std::string::npos) << s.type;
    EXPECT_EQ(s.channels, 4);
    EXPECT_GE(s.length_ms, m.min_ms);
    // Arpeggio chords, slides, vibrato and volume slides, as tracker music has them.
    for (const int effect : {0x0, 0x3, 0x4, 0xA, 0xC})
      EXPECT_TRUE(s.effects.count(effect)) << effect;
    EXPECT_TRUE(s.effects.count(0x1) || s.effects.count(0x2));
  }
  EXPECT_NE(Summarise(std::string(VZ_ISSUE_DIR) + "/MAGMUSIC.0").length_ms,
            Summarise(std::string(VZ_ISSUE_DIR) + "/MAGMUSIC.1").length_ms);
}

// One pass through the order as the player mixes it (22000 Hz, libxmp's own settings), with
// the channels in `heard` (bit 0 = channel 1) and the rest muted.
struct Mix {
  double dc_left = 0, dc_right = 0;  // the mean, as a share of full scale
  double rms_left = 0, rms_right = 0;
  int64_t clipped = 0;                      // samples at the ends of the 16-bit range
  double below_60_hz = 0, above_5_khz = 0;  // shares of the mix's energy (left + right)
  double Rms() const { return std::sqrt((rms_left * rms_left + rms_right * rms_right) / 2); }
};

constexpr int kRate = 22000;
constexpr std::size_t kBlock = 4096;  // 5.4 Hz a bin

// The power of each bin of one block's spectrum, the block windowed (Hann) first.
std::vector<double> Spectrum(const std::vector<double>& block) {
  std::vector<std::complex<double>> a(block.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    a[i] =
        block[i] *
        (0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i) / static_cast<double>(a.size())));
  }
  for (std::size_t i = 1, j = 0; i < a.size(); ++i) {  // radix-2, in place
    std::size_t bit = a.size() >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (std::size_t len = 2; len <= a.size(); len <<= 1) {
    const std::complex<double> step = std::polar(1.0, -2 * M_PI / static_cast<double>(len));
    for (std::size_t i = 0; i < a.size(); i += len) {
      std::complex<double> w = 1;
      for (std::size_t k = 0; k < len / 2; ++k, w *= step) {
        const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
  std::vector<double> power(a.size() / 2);
  for (std::size_t i = 0; i < power.size(); ++i) power[i] = std::norm(a[i]);
  return power;
}

// The energy below and above two frequencies, summed over the blocks given.
struct Bands {
  double low = 0, high = 0, all = 0;
  void Add(const std::vector<double>& block) {
    const std::vector<double> power = Spectrum(block);
    for (std::size_t i = 1; i < power.size(); ++i) {
      const double hz = static_cast<double>(i) * kRate / kBlock;
      low += hz < 60 ? power[i] : 0;
      high += hz > 5000 ? power[i] : 0;
      all += power[i];
    }
  }
};

Mix Render(const std::string& path, unsigned heard = 0xF) {
  Mix mix;
  xmp_context x = xmp_create_context();
  EXPECT_EQ(xmp_load_module(x, path.c_str()), 0) << path;
  EXPECT_EQ(xmp_start_player(x, kRate, 0), 0);
  for (int c = 0; c < 4; ++c) xmp_channel_mute(x, c, heard >> c & 1 ? 0 : 1);
  double sum[2] = {}, squares[2] = {};
  Bands bands;
  std::vector<double> block;
  int64_t frames = 0;
  xmp_frame_info info{};
  while (xmp_play_frame(x) == 0) {
    xmp_get_frame_info(x, &info);
    if (info.loop_count > 0) break;
    const auto* s = static_cast<const int16_t*>(info.buffer);
    for (int i = 0; i < info.buffer_size / 2; ++i) {
      sum[i % 2] += s[i];
      squares[i % 2] += static_cast<double>(s[i]) * s[i];
      mix.clipped += s[i] == 32767 || s[i] == -32768;
      if (i % 2) block.push_back((s[i - 1] + s[i]) / 65536.0);
      if (block.size() == kBlock) bands.Add(block), block.clear();
    }
    frames += info.buffer_size / 4;
  }
  xmp_end_player(x);
  xmp_release_module(x);
  xmp_free_context(x);
  if (frames == 0) return mix;
  const auto count = static_cast<double>(frames);
  mix.dc_left = sum[0] / count / 32768;
  mix.dc_right = sum[1] / count / 32768;
  mix.rms_left = std::sqrt(squares[0] / count);
  mix.rms_right = std::sqrt(squares[1] / count);
  if (bands.all > 0)
    mix.below_60_hz = bands.low / bands.all, mix.above_5_khz = bands.high / bands.all;
  return mix;
}

// The tunes' channels (bit 0 = channel 1): the drums and the bass on the left, the lead and
// the chords on the right, as Amiga panning puts channels 1 and 4 left, 2 and 3 right.
constexpr unsigned kDrums = 0x1, kLead = 0x2, kBass = 0x8;

double Db(double a, double b) {
  return 20 * std::log10(a / b);
}

TEST(MagazineModules, MixWithoutOffsetOrClippingAtOneLevelBalanced) {
  const std::string tunes[] = {std::string(VZ_ISSUE_DIR) + "/MAGMUSIC.0",
                               std::string(VZ_ISSUE_DIR) + "/MAGMUSIC.1"};
  double rms[2] = {};
  for (int t = 0; t < 2; ++t) {
    SCOPED_TRACE(tunes[t]);
    const Mix all = Render(tunes[t]);
    const Mix drums = Render(tunes[t], kDrums), bass = Render(tunes[t], kBass),
              lead = Render(tunes[t], kLead);
    std::printf(
        "%s: DC %.2f%% / %.2f%% of full scale, RMS %.0f (left %.0f, right %.0f), "
        "lead %+.1f dB against the bass, %lld samples clipped; the bass %.1f%% below 60 Hz, "
        "the drums %.1f%% above 5 kHz\n",
        tunes[t].c_str(), all.dc_left * 100, all.dc_right * 100, all.Rms(), all.rms_left,
        all.rms_right, Db(lead.Rms(), bass.Rms()), static_cast<long long>(all.clipped),
        bass.below_60_hz * 100, drums.above_5_khz * 100);
    EXPECT_LT(std::abs(all.dc_left), 0.01);
    EXPECT_LT(std::abs(all.dc_right), 0.01);
    EXPECT_EQ(all.clipped, 0);
    EXPECT_LT(std::abs(Db(all.rms_left, all.rms_right)), 2.0) << "left against right";
    EXPECT_GT(Db(lead.Rms(), bass.Rms()), -2.0) << "the lead is buried under the bass";
    rms[t] = all.Rms();
  }
  EXPECT_LT(std::abs(Db(rms[0], rms[1])), 1.0) << "the slideshow's tune is louder or softer";
}

// Every sample of the two tunes centred on zero and starting on it: a note that starts away
// from zero clicks, and an offset thumps with every note.
TEST(MagazineModules, SamplesAreCentredAndStartAtZero) {
  for (const char* name : {"MAGMUSIC.0", "MAGMUSIC.1"}) {
    xmp_context x = xmp_create_context();
    ASSERT_EQ(xmp_load_module(x, (std::string(VZ_ISSUE_DIR) + "/" + name).c_str()), 0);
    xmp_module_info info{};
    xmp_get_module_info(x, &info);
    for (int i = 0; i < info.mod->smp; ++i) {
      const xmp_sample& s = info.mod->xxs[i];
      if (s.len < 2) continue;
      SCOPED_TRACE(std::string(name) + " sample " + std::to_string(i + 1));
      const auto* data = reinterpret_cast<const int8_t*>(s.data);
      // A looped sound is heard as its loop; a single shot as a whole.
      const bool looped = s.flg & XMP_SAMPLE_LOOP;
      const int from = looped ? s.lps : 0, to = looped ? s.lpe : s.len;
      double sum = 0;
      for (int k = from; k < to; ++k) sum += data[k];
      EXPECT_LT(std::abs(sum / (to - from)), 2.0) << "mean of " << to - from << " bytes";
      EXPECT_LE(std::abs(data[0]), 8) << "first byte";
      if (looped) {
        EXPECT_LE(std::abs(data[s.lps]), 12) << "loop start";
      }
    }
    xmp_release_module(x);
    xmp_free_context(x);
  }
}

}  // namespace
