// The asciicast recorder: what it writes parses as JSON and gives back the bytes it was sent.
#include "formats/cast_recorder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "machine/machine.h"
#include "testing/cast_lines.h"
#include "testing/json_value.h"

namespace vz {
namespace {

using testing::JsonValue;

// Gives each test a file of its own and deletes it afterwards. Each recorder goes out of scope
// before Lines is called, so that the finished recording is read back.
class CastFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time from writing to one
    // file.
    path_ = (std::filesystem::temp_directory_path() /
             ("vortzine-cast-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".cast"))
                .string();
  }
  void TearDown() override { std::filesystem::remove(path_); }

  // The header and the events, each parsed.
  std::vector<JsonValue> Lines() const { return testing::CastLines(path_); }

  std::string path_;
};

TEST_F(CastFile, EventsCarryTheBytesAsJsonStrings) {
  // Every ASCII control, quotes and backslashes, CP437 glyphs as UTF-8, a four-byte character.
  std::string all;
  for (int c = 1; c < 0x80; ++c) all += static_cast<char>(c);
  const std::string texts[] = {all, "\x1b[0m\"quoted\" back\\slash",
                               "\xE2\x96\x88\xE2\x96\x91\xC3\xA9", "\xF0\x9F\x8E\xB5 tune"};
  {
    CastRecorder cast;
    ASSERT_TRUE(cast.Create(path_, nullptr));
    cast.Start(CastHeader{80, 25, 1234567890, "xterm-256color", "/bin/bash"});
    int64_t t = 0;
    // Times go in as nanoseconds and come out as seconds: the first step of 1,500,000 is read back
    // as 0.0015, the second as 0.003.
    for (const std::string& text : texts) cast.Output(t += 1'500'000, text);
  }
  const std::vector<JsonValue> lines = Lines();
  ASSERT_EQ(lines.size(), 1 + std::size(texts));
  EXPECT_EQ(lines[0].Member("version")->number, 2);
  EXPECT_EQ(lines[0].Member("width")->number, 80);
  EXPECT_EQ(lines[0].Member("height")->number, 25);
  EXPECT_EQ(lines[0].Member("timestamp")->number, 1234567890);
  EXPECT_EQ(lines[0].Member("env")->Member("SHELL")->text, "/bin/bash");
  for (std::size_t i = 0; i < std::size(texts); ++i) {
    const JsonValue& e = lines[i + 1];
    ASSERT_EQ(e.items.size(), 3u);
    EXPECT_DOUBLE_EQ(e.items[0].number, 0.0015 * static_cast<double>(i + 1));
    EXPECT_EQ(e.items[1].text, "o");
    EXPECT_EQ(e.items[2].text, texts[i]);
  }
}

TEST_F(CastFile, BytesThatAreNotUtf8BecomeReplacementsAndSplitCharactersStayWhole) {
  {
    CastRecorder cast;
    ASSERT_TRUE(cast.Create(path_, nullptr));
    cast.Start(CastHeader{});
    // Only the a is written in this event; the two bytes wait for the next output, which completes
    // them to U+2588.
    cast.Output(1000, "a\xE2\x96");  // a block split across two writes
    // The literal is in two pieces because a hex escape takes in every hex digit after it, and b
    // is one.
    cast.Output(2000,
                "\x88"
                "b");
    cast.Output(3000, "\xFF\xC0\x80\xED\xA0\x80z");  // invalid, overlong, a surrogate
    cast.Output(4000, "\xE2\x96y");                  // a block broken off: one bad unit
    cast.Output(5000, "\xE2");                       // cut off by the end of the recording
  }
  const std::vector<JsonValue> lines = Lines();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[1].items[2].text, "a");
  EXPECT_EQ(lines[2].items[2].text,
            "\xE2\x96\x88"
            "b");
  const std::string r = "\xEF\xBF\xBD";
  // No two of the six bytes before the z form the start of a good character, so each becomes its
  // own U+FFFD.
  EXPECT_EQ(lines[3].items[2].text, r + r + r + r + r + r + "z");
  EXPECT_EQ(lines[4].items[2].text, r + "y");
  // The lone lead byte still gets an event: the recorder stops waiting for the rest when it is
  // destroyed.
  EXPECT_EQ(lines[5].items[2].text, r);
}

TEST_F(CastFile, TimeNeverGoesBackAndResizesAreEvents) {
  {
    CastRecorder cast;
    ASSERT_TRUE(cast.Create(path_, nullptr));
    cast.Resize(0, 100, 40);  // before the header: the header tells the size
    cast.Start(CastHeader{120, 40});
    cast.Output(2'000'000'000, "x");
    // This time is a second earlier than the last one, so the event is given the last one's time,
    // 2.0.
    cast.Output(1'000'000'000, "y");
    cast.Resize(3'250'000'000, 100, 30);
  }
  const std::vector<JsonValue> lines = Lines();
  // The header, two outputs and the later resize make four; the resize before Start leaves no
  // line.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].Member("width")->number, 120);
  EXPECT_EQ(lines[2].items[0].number, 2.0);
  EXPECT_EQ(lines[3].items[0].number, 3.25);
  EXPECT_EQ(lines[3].items[1].text, "r");
  EXPECT_EQ(lines[3].items[2].text, "100x30");
}

TEST(CastRecorder, ReportsAFileThatCannotBeWritten) {
  CastRecorder cast;
  std::string error;
  EXPECT_FALSE(cast.Create("/nonexistent-dir/x.cast", &error));
  EXPECT_NE(error.find("/nonexistent-dir/x.cast"), std::string::npos);
  // A recorder whose Create failed must still take calls without harm.
  cast.Output(0, "nothing happens");
  EXPECT_FALSE(cast.IsOpen());
}

}  // namespace
}  // namespace vz
