// The headless front end records its frames on emulated time (--record).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/cast_recorder.h"
#include "host/headless/headless.h"
#include "machine/machine.h"
#include "testing/cast_lines.h"
#include "testing/test_files.h"

namespace vz {
namespace {

using testing::CastLines;
using testing::JsonValue;

TEST(HeadlessCast, ARunRecordsItsFramesOnEmulatedTime) {
  const testing::TempDir dir;
  const std::string path = dir.File("run.cast");
  CastRecorder cast;
  ASSERT_TRUE(cast.Create(path, nullptr));
  HeadlessOptions options;
  options.cast = &cast;
  HeadlessFrontEnd front(options);
  Machine pc(front, MachineOptions{ClockKind::kVirtual, true});
  pc.DelayMs(100);
  pc.ConsoleWrite("25 lines");
  pc.DelayMs(100);
  pc.SetTextMode(3 + 256);  // the slideshow's 50 lines
  pc.MoveCursor(1, 50);
  pc.ConsoleWrite("row 50");
  pc.DelayMs(100);
  pc.SetTextMode(3);
  pc.ConsoleWrite("the end");  // after the last retrace: only the end of the run shows it
  front.FinishCast(pc.SnapshotFrame());
  cast.Close();

  const std::vector<JsonValue> lines = CastLines(path);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0].Member("height")->number, 50);  // the most rows the run showed
  std::string all;
  double last = 0;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    EXPECT_GE(lines[i].items[0].number, last);
    last = lines[i].items[0].number;
    all += lines[i].items[2].text;
  }
  EXPECT_LT(lines[1].items[0].number, 0.02);  // the first frame, at the first retrace
  EXPECT_NEAR(last, 0.3, 0.001);
  EXPECT_NE(all.find("25 lines"), std::string::npos);
  const std::size_t row_50 = all.find("\x1b[50H");
  ASSERT_NE(row_50, std::string::npos);
  EXPECT_NE(all.find("row 50", row_50), std::string::npos);
  EXPECT_NE(all.find("the end"), std::string::npos);
  EXPECT_NE(all.find("\x1b[38;2;"), std::string::npos);  // 24-bit colour
}

}  // namespace
}  // namespace vz
