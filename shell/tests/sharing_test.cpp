// Sharing the magazine, through the program itself: a headless session recorded as asciicast v2
// and replayed through libvterm, screens written as .ans and shown back by --type, and the
// pictures exported as .BIN files with SAUCE records.
#include <gtest/gtest.h>
#include <unistd.h>
#include <vterm.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "display/screen_images.h"
#include "formats/png.h"
#include "formats/sauce.h"
#include "host/terminal/terminal_cells.h"
#include "machine/raster.h"
#include "testing/json_value.h"
#include "testing/test_files.h"

namespace vz {
namespace {

namespace fs = std::filesystem;
using testing::JsonReader;
using testing::JsonValue;
using testing::ReadFile;

// Runs vortzine from the issue directory (so that it finds its files), writing into a
// directory of the test's own.
class Sharing : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("vortzine-sharing-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  int Run(const std::string& arguments) {
    const std::string command = std::string("cd '") + VZ_ISSUE_DIR + "' && '" + VORTZINE_BINARY +
                                "' " + arguments + " 2>'" + (dir_ / "stderr.txt").string() + "'";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string At(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

// A screen as .BIN cells read back into a frame.
Frame FrameFromBin(const std::string& bin) {
  Frame frame;
  frame.rows = static_cast<int>(bin.size() / (kColumns * 2));
  std::copy(bin.begin(), bin.end(), frame.cells.begin());
  frame.dac_at_start = DefaultVgaDac();
  return frame;
}

// --------------------------------------------------------------- recording

struct Replay {
  int width = 0;
  int height = 0;
  int events = 0;
  std::vector<std::u32string> rows;
};

// Checks every line of an asciicast v2 file and plays its output into libvterm.
Replay CheckAndReplay(const std::string& cast) {
  Replay replay;
  std::istringstream lines(cast);
  std::string line;
  EXPECT_TRUE(std::getline(lines, line));
  const auto header = JsonReader::Parse(line);
  EXPECT_TRUE(header && header->kind == JsonValue::Kind::kObject) << line;
  if (!header) return replay;
  const JsonValue* version = header->Member("version");
  const JsonValue* width = header->Member("width");
  const JsonValue* height = header->Member("height");
  const JsonValue* timestamp = header->Member("timestamp");
  const JsonValue* env = header->Member("env");
  EXPECT_TRUE(version && version->number == 2);
  EXPECT_TRUE(width && width->number == 80);
  EXPECT_TRUE(height && (height->number == 25 || height->number == 50));
  EXPECT_TRUE(timestamp && timestamp->kind == JsonValue::Kind::kNumber && timestamp->number > 0);
  EXPECT_TRUE(env && env->Member("TERM") && env->Member("TERM")->kind == JsonValue::Kind::kString);
  EXPECT_TRUE(env && env->Member("SHELL") &&
              env->Member("SHELL")->kind == JsonValue::Kind::kString);
  if (!width || !height) return replay;
  replay.width = static_cast<int>(width->number);
  replay.height = static_cast<int>(height->number);

  VTerm* vt = vterm_new(replay.height, replay.width);
  vterm_set_utf8(vt, 1);
  VTermScreen* screen = vterm_obtain_screen(vt);
  vterm_screen_reset(screen, 1);
  double last_time = 0;
  while (std::getline(lines, line)) {
    const auto event = JsonReader::Parse(line);
    const bool shaped = event && event->kind == JsonValue::Kind::kArray &&
                        event->items.size() == 3 &&
                        event->items[0].kind == JsonValue::Kind::kNumber &&
                        event->items[1].kind == JsonValue::Kind::kString &&
                        event->items[2].kind == JsonValue::Kind::kString;
    if (!shaped) {
      ADD_FAILURE() << "not an event: " << line.substr(0, 200);
      break;
    }
    const JsonValue& time = event->items[0];
    const JsonValue& kind = event->items[1];
    const JsonValue& data = event->items[2];
    EXPECT_GE(time.number, last_time) << "event " << replay.events << " goes back in time";
    last_time = time.number;
    EXPECT_EQ(kind.text, "o");
    vterm_input_write(vt, data.text.data(), data.text.size());
    ++replay.events;
  }
  for (int row = 0; row < replay.height; ++row) {
    std::u32string shown;
    for (int column = 0; column < replay.width; ++column) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen, VTermPos{row, column}, &cell);
      shown += cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
    }
    replay.rows.push_back(shown);
  }
  vterm_free(vt);
  return replay;
}

// The glyphs a terminal shows for a frame, row by row.
std::vector<std::u32string> Glyphs(const Frame& frame) {
  TermScreen screen;
  ResolveFrame(frame, ColourDepth::kTrueColour, screen);
  std::vector<std::u32string> rows;
  for (int row = 1; row <= frame.rows; ++row) {
    std::u32string shown;
    for (int column = 1; column <= kColumns; ++column) shown += screen.At(column, row).glyph;
    rows.push_back(shown);
  }
  return rows;
}

std::string Utf8(const std::u32string& s) {
  std::string out;
  for (char32_t c : s) AppendUtf8(out, c);
  return out;
}

struct Session {
  const char* name;
  const char* keys;
  int rows;  // the most rows the session shows
};

TEST_F(Sharing, HeadlessRecordingReplaysToTheLastFrame) {
  // The menu bar walked both ways; an article read and paged; the slideshow's third picture, in
  // 50 lines. (A session that ends in the intro would end with the raster bars' half blocks,
  // which the last frame's cells do not hold.)
  const Session sessions[] = {
      {"menu bar", "+1500 enter +2000 right right right +700 left +1500", 25},
      {"reader", "+3000 space +2500 enter +1000 enter +2500 pgdn +300 pgdn +1000", 25},
      {"slideshow",
       "+3000 space +2500 right +2500 enter +1000 down +300 down +300 down +300 enter +3000 space "
       "+3000 space +2000",
       50},
  };

  for (const Session& s : sessions) {
    SCOPED_TRACE(s.name);
    std::ofstream(At("keys.txt")) << s.keys;
    ASSERT_EQ(Run("--headless --keys " + At("keys.txt") + " --record " + At("session.cast") +
                  " --screen " + At("last.bin")),
              0)
        << ReadFile(At("stderr.txt"));
    const Replay replay = CheckAndReplay(ReadFile(At("session.cast")));
    EXPECT_EQ(replay.height, s.rows);
    EXPECT_GT(replay.events, 10);
    const Frame last = FrameFromBin(ReadFile(At("last.bin")));
    const std::vector<std::u32string> expected = Glyphs(last);
    ASSERT_GE(replay.rows.size(), expected.size());
    for (std::size_t row = 0; row < expected.size(); ++row) {
      EXPECT_EQ(Utf8(replay.rows[row]), Utf8(expected[row])) << "row " << row + 1;
    }
  }
}

// --------------------------------------------------------------- .ans screens

TEST_F(Sharing, AnsScreensComeBackThroughTypeCellForCell) {
  for (const char* picture : {"intro", "backdrop", "reader"}) {
    SCOPED_TRACE(picture);
    const std::string name(picture);
    ASSERT_EQ(Run("--headless --picture " + name + " --screen " + At(name + ".ans")), 0)
        << ReadFile(At("stderr.txt"));
    ASSERT_EQ(Run("--headless --type " + At(name + ".ans") + " --screen " + At(name + ".back.bin")),
              0)
        << ReadFile(At("stderr.txt"));
    const ScreenImage& image = *PictureByName(name);
    std::string expected(reinterpret_cast<const char*>(image.cells), image.length);
    // No driver that wraps at once can put a character in the screen's last cell without
    // scrolling: it comes back as a space in the cell's own colours.
    expected[image.length - 2] = ' ';
    const std::string back = ReadFile(At(name + ".back.bin"));
    ASSERT_EQ(back.size(), expected.size());
    for (std::size_t at = 0; at < back.size(); at += 2) {
      EXPECT_EQ(back.substr(at, 2), expected.substr(at, 2))
          << "column " << at / 2 % kColumns + 1 << ", row " << at / 2 / kColumns + 1;
    }

    const std::string ans = ReadFile(At(name + ".ans"));
    const auto sauce = ParseSauce(ans);
    ASSERT_TRUE(sauce);
    EXPECT_EQ(sauce->data_type, kSauceDataTypeCharacter);
    EXPECT_EQ(sauce->file_type, 1);  // ANSi
    EXPECT_EQ(sauce->tinfo1, 80);
    EXPECT_EQ(sauce->tinfo2, 25);
    EXPECT_EQ(sauce->font, "IBM VGA");
    EXPECT_EQ(sauce->file_size, ans.size() - kSauceBytes - 1);
    EXPECT_EQ(ans[sauce->file_size], '\x1A');
  }
}

// --------------------------------------------------------------- exported pictures

TEST_F(Sharing, ExportedPicturesAreTheBuiltInCellsWithTheirRecords) {
  const bool png = WritePng(At("probe.png"), RgbImage{1, 1, {0, 0, 0}}, nullptr);
  ASSERT_EQ(Run("--export-pictures " + At("export")), png ? 0 : 2) << ReadFile(At("stderr.txt"));
  for (std::string_view name : PictureNames()) {
    SCOPED_TRACE(std::string(name));
    const ScreenImage& image = *PictureByName(name);
    const PictureCredits& credits = CreditsOf(image);
    const std::string file = ReadFile(dir_ / "export" / credits.file_name);
    ASSERT_EQ(file.size(), image.length + 1u + kSauceBytes);
    EXPECT_EQ(file.substr(0, image.length),
              std::string(reinterpret_cast<const char*>(image.cells), image.length));
    EXPECT_EQ(file[image.length], '\x1A');
    const auto sauce = ParseSauce(file);
    ASSERT_TRUE(sauce);
    EXPECT_EQ(sauce->data_type, kSauceDataTypeBinaryText);
    EXPECT_EQ(sauce->Width(), 80);
    EXPECT_EQ(sauce->file_size, image.length);
    EXPECT_EQ(sauce->file_size / 160, image.rows);  // BinaryText: the size gives the rows
    EXPECT_EQ(sauce->title, credits.title);
    EXPECT_FALSE(sauce->title.empty());
    EXPECT_FALSE(sauce->author.empty());
    EXPECT_EQ(sauce->group, "Velvet Static");
    EXPECT_EQ(sauce->date.size(), 8u);
    EXPECT_EQ(sauce->font, image.rows == 50 ? "IBM VGA50" : "IBM VGA");
    EXPECT_EQ(SauceArt(file).size(), image.length);
    // The record the source file carried, byte for byte.
    EXPECT_EQ(file, ReadFile(fs::path(VZ_PICTURES_DIR) / credits.file_name));
    if (png) {
      fs::path png_path = dir_ / "export" / credits.file_name;
      png_path.replace_extension(".PNG");
      EXPECT_TRUE(fs::exists(png_path));
    }
  }
}

}  // namespace
}  // namespace vz
