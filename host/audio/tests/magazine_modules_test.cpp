// The issue's own modules, as the build wrote them from their scores.
#include <gtest/gtest.h>
#include <xmp.h>

#include <set>
#include <string>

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

}  // namespace
