#include "formats/ansi_bbs.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "output/tests/output_rig.h"

namespace vz {
namespace {

std::string Between(std::optional<uint8_t> from, uint8_t to,
                    BlackBackground black = BlackBackground::kByReset) {
  std::string out;
  AppendRendition(from, to, out, black);
  return out;
}

TEST(AnsiBbsRenditionTest, ShortestSequenceForEachKindOfChange) {
  struct Case {
    std::optional<uint8_t> from;
    uint8_t to;
    std::string_view sent;
    BlackBackground black = BlackBackground::kByReset;
  };
  constexpr BlackBackground kExplicit = BlackBackground::kExplicit;
  const Case cases[] = {
      {std::nullopt, 0x07, "\x1b[0m"},
      {std::nullopt, 0x1F, "\x1b[0;1;44m"},    // bright white on blue: 37 is what 0 leaves
      {std::nullopt, 0x8E, "\x1b[0;1;33;5m"},  // bit 7 after the colours
      {0x07, 0x07, ""},                        // nothing changes
      {0x07, 0x0E, "\x1b[1;33m"},              // bright is added by difference
      {0x0E, 0x06, "\x1b[0;33m"},              // only a reset takes bright away
      {0x87, 0x17, "\x1b[0;44m"},              // ... and bit 7
      {0x01, 0x81, "\x1b[5m"},                 //
      {0x81, 0x92, "\x1b[32;44;5m"},           // a background drops bit 7 in DOS: given again
      {0x1F, 0x1E, "\x1b[33m"},                // bright stays through a new foreground
      {0x4F, 0x07, "\x1b[0m"},                 // back to what a reset leaves
      // A door caller's terminal: black said after every reset, never the default.
      {std::nullopt, 0x07, "\x1b[0;40m", kExplicit},
      {0x4F, 0x07, "\x1b[0;40m", kExplicit},
      {0x0E, 0x06, "\x1b[0;33;40m", kExplicit},
      {0x87, 0x17, "\x1b[0;44m", kExplicit},
      {0x07, 0x0E, "\x1b[1;33m", kExplicit},  // no reset: the black set stays
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Between(c.from, c.to, c.black), c.sent)
        << "from " << (c.from ? std::to_string(*c.from) : "unknown") << " to " << int{c.to};
  }
}

// Every change, as the program's own DOS ANSI driver takes it: the driver ends on the attribute
// asked for, with never more than the five parameters it holds.
TEST(AnsiBbsRenditionTest, TheDosDriverEndsOnEveryAttributeFromEveryOther) {
  testing::OutputRig rig;
  for (const BlackBackground black : {BlackBackground::kByReset, BlackBackground::kExplicit}) {
    for (int from = 0; from < 256; ++from) {
      for (int to = 0; to < 256; ++to) {
        rig.Feed(Rendition(static_cast<uint8_t>(from)));
        ASSERT_EQ(rig.t.pc.CurrentAttr(), from);
        const std::string step =
            Between(static_cast<uint8_t>(from), static_cast<uint8_t>(to), black);
        rig.Feed(step);
        ASSERT_EQ(rig.t.pc.CurrentAttr(), to) << "from " << from << ": " << step.substr(1);
        ASSERT_LE(std::count(step.begin(), step.end(), ';'), 4) << step.substr(1);
      }
    }
  }
  EXPECT_EQ(rig.t.pc.CharAt(1, 1), ' ') << "nothing was drawn as text";
}

TEST(AnsiBbsRenditionTest, BytesTerminalsActOnBecomeSpacesOnTheLine) {
  for (int ch = 0; ch < 256; ++ch) {
    const bool acted_on = ch == 0 || ch == 7 || ch == 8 || ch == 9 || ch == 10 || ch == 12 ||
                          ch == 13 || ch == 26 || ch == 27 || ch == 0x7F;
    EXPECT_EQ(LineByteForCell(static_cast<uint8_t>(ch)), acted_on ? ' ' : ch) << ch;
  }
}

}  // namespace
}  // namespace vz
