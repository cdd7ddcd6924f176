#include "output/fatal_box.h"

#include <gtest/gtest.h>

#include <string>

#include "machine/program_end.h"
#include "output/tests/output_rig.h"

namespace vz {
namespace {

using testing::OutputRig;

struct Shows {
  int column, row;
  std::string chars;
};

// Draws the box and returns the exit code it ended with.
int RunFatalBox(OutputRig& rig, std::string_view line3, uint8_t exit_code) {
  try {
    FatalBox(rig.t.pc, rig.writer, rig.link, "User Dropped Carrier", "Returning to LanternBBS",
             line3, exit_code, 50);
  } catch (const ProgramEnd& end) {
    return end.exit_code;
  }
  ADD_FAILURE() << "FatalBox returned";
  return -1;
}

TEST(FatalBox, CarrierLossLayout) {
  OutputRig rig;
  ASSERT_EQ(RunFatalBox(rig, "", 5), 5);
  const Shows shows[] = {
      {11, 3, "\xFAVS\xFA Roundwell Fatal Error \xFE Exit Code and Information Given"},
      {31, 7, "User Dropped Carrier"},
      {30, 8, "Returning to LanternBBS"},
      {3, 9, std::string(76, ' ')},  // the empty third line
      {32, 13, "Error/Exit Code \xFE 5"},
      // The three frames at full width: corners at 2 and 79, shadow column 80.
      {2, 2, "\xDA"},
      {79, 2, "\xBF"},
      {79, 4, "\xD9\xDB"},
      {1, 1, std::string(80, ' ')},
      {2, 6, "\xDA"},
      {79, 10, "\xD9\xDB"},
      {2, 12, "\xDA"},
      {79, 14, "\xD9\xDB"},
      {2, 5, "  \xDF"},
      {80, 5, "\xDF"},
      {2, 11, "  \xDF"},
      {2, 15, "  \xDF"},
      {1, 16, std::string(80, ' ')},
  };
  for (const Shows& s : shows) {
    EXPECT_EQ(rig.Chars(s.column, s.row, static_cast<int>(s.chars.size())), s.chars)
        << s.column << "," << s.row;
  }
  // Every banner ends in its scheme's brightest colour, white.
  EXPECT_EQ(rig.Colours(31, 7, 20), std::string(20, 'W'));
  EXPECT_EQ(rig.t.pc.CursorColumn(), 1);
  EXPECT_EQ(rig.t.pc.CursorRow(), 15);
  EXPECT_FALSE(rig.t.pc.GetCursorShape().Visible());
  // Three loops of 66 waits of 9 ms and five banners of four 50 ms waits, and the drawing.
  EXPECT_EQ(rig.t.pc.NowNs(), (3 * 66 * 9 + 5 * 200) * int64_t{1'000'000} + rig.t.pc.BusyNs());
  EXPECT_FALSE(rig.link.RemoteMode());
}

TEST(FatalBox, ExitCode255LineStartsAtColumn31) {
  OutputRig rig;
  ASSERT_EQ(RunFatalBox(rig, "third", 255), 255);
  EXPECT_EQ(rig.Chars(30, 13, 23), " Error/Exit Code \xFE 255 ");
  EXPECT_EQ(rig.Chars(38, 9, 7), " third ");
}

}  // namespace
}  // namespace vz
