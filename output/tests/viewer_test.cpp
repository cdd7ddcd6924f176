// The viewer as a user runs it: `vortzine --headless --type FILE` and `--pipe FILE`.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "testing/test_files.h"

namespace {

using vz::testing::ReadFile;

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string Temp(const std::string& name) {
  return ::testing::TempDir() + "viewer_" + name;
}

// Runs vortzine headless with a key script of one space; returns its exit status.
int RunViewer(const std::string& option, const std::string& file, const std::string& screen,
              const std::string& report, const std::string& before = "",
              const std::string& after = "") {
  const std::string keys = screen + ".keys";  // tests run in parallel: one script each
  WriteFile(keys, "space");
  const std::string command = before + VORTZINE_BINARY + " --headless " + option + " '" + file +
                              "' --keys " + keys + " --screen " + screen + " --report " + report +
                              after;
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The golden pair: the .ans drawn on 25 rows against the .bin of all its 59 rows. Each
// difference has a rule of the driver behind it:
// - The picture ends with CR LF after row 59, so the screen scrolled 35 times: screen row r
//   holds picture row r + 35, and row 25 is the empty row the last line feed brought in.
// - A row that scrolled in was filled with spaces in the attribute in force at that moment (the
//   console scrolls in CurrentAttr). Cells the picture skips with ESC[nC or leaves after its
//   last character keep that fill, where the .bin, which never scrolls, has light grey (7).
//   So every such cell is a space in the .bin's attribute 7 and ours holds one fill per row.
// - The .ans draws byte 0 in 9 cells where the .bin holds a space: the driver draws every byte
//   that is not ESC, 7 or 12 as its glyph, and glyph 0 is blank.
// Nothing else differs: ESC[m does not occur in this picture, so the bright quirk of a bare
// ESC[m (it counts as SGR 1) does not show, and no sequence breaks off.
TEST(Viewer, GoldenAnsiPicture) {
  const std::string ans = std::string(VORTZINE_SHARED_DIR) + "/corpus/ansi/bs-alove.ans";
  const std::string bin = std::string(VORTZINE_SHARED_DIR) + "/corpus/ansi/bs-alove.bin";
  if (!std::filesystem::exists(ans) || !std::filesystem::exists(bin)) {
    GTEST_SKIP() << "the shared corpus is not at " << VORTZINE_SHARED_DIR;
  }
  const std::string screen_path = Temp("alove.bin");
  const std::string report_path = Temp("alove.json");
  ASSERT_EQ(RunViewer("--type", ans, screen_path, report_path), 0);
  const std::string ours = ReadFile(screen_path);
  const std::string gold = ReadFile(bin);
  ASSERT_EQ(ours.size(), 80u * 25 * 2);
  ASSERT_EQ(gold.size(), 80u * 59 * 2);
  EXPECT_NE(ReadFile(report_path).find("\"exit_code\": 0"), std::string::npos);

  constexpr int kScrolled = 35;
  int nul_cells = 0;
  int fill_cells = 0;
  for (int row = 1; row <= 24; ++row) {
    int fill = -1;
    for (int column = 1; column <= 80; ++column) {
      const std::size_t o = static_cast<std::size_t>((row - 1) * 160 + (column - 1) * 2);
      const std::size_t g = o + kScrolled * 160;
      const auto oc = static_cast<uint8_t>(ours[o]), oa = static_cast<uint8_t>(ours[o + 1]);
      const auto gc = static_cast<uint8_t>(gold[g]), ga = static_cast<uint8_t>(gold[g + 1]);
      if (oc == gc && oa == ga) continue;
      SCOPED_TRACE(::testing::Message() << "column " << column << ", row " << row);
      if (oc == 0 && gc == ' ' && oa == ga) {
        ++nul_cells;
        continue;
      }
      EXPECT_EQ(oc, ' ');
      EXPECT_EQ(gc, ' ');
      EXPECT_EQ(ga, 7);
      if (fill < 0) fill = oa;
      EXPECT_EQ(oa, fill) << "one fill attribute per scrolled-in row";
      ++fill_cells;
    }
  }
  EXPECT_EQ(nul_cells, 9);
  EXPECT_GT(fill_cells, 0);
  for (int column = 1; column <= 80; ++column) {
    EXPECT_EQ(ours[24 * 160 + (column - 1) * 2], ' ');
  }
}

TEST(Viewer, PipeCodesStopAtTheEndOfFileMark) {
  const std::string file = Temp("codes.txt");
  WriteFile(file, "|Wab|Rcd\r\nline2\x1a|Gnot shown");
  const std::string screen_path = Temp("codes.bin");
  ASSERT_EQ(RunViewer("--pipe", file, screen_path, Temp("codes.json")), 0);
  const std::string s = ReadFile(screen_path);
  ASSERT_EQ(s.size(), 80u * 25 * 2);
  auto cell = [&](int column, int row) { return s.substr((row - 1) * 160 + (column - 1) * 2, 2); };
  EXPECT_EQ(cell(1, 1), "a\x0f");
  EXPECT_EQ(cell(3, 1), "c\x0c");
  // The carriage return ends the line; the line feed after it is an ordinary character.
  EXPECT_EQ(cell(1, 2), " \x07");
  EXPECT_EQ(cell(1, 3), "l\x0c");
  EXPECT_EQ(cell(6, 3), " \x07");
}

// Byte 7 after an ESC breaks the sequence off and is shown with the console's meaning: it
// beeps. In text, and as the final byte of an unknown sequence, it goes to the driver's empty
// bell slot and does nothing. The report counts the beeps.
TEST(Viewer, ABellInABrokenSequenceBeepsAndIsCounted) {
  const std::string file = Temp("bell.ans");
  WriteFile(file,
            "\x1b\x07"
            "a\x07"
            "b\x1b[1\x07"
            "c\x1b\x07");
  const std::string report_path = Temp("bell.json");
  ASSERT_EQ(RunViewer("--type", file, Temp("bell.txt"), report_path), 0);
  EXPECT_NE(ReadFile(report_path).find("\"bells\": 2"), std::string::npos) << ReadFile(report_path);
}

// Remote mode on a line that cannot be opened: no carrier, so the first character written
// brings up the fatal message box (2782 ms of waits and 372 ms of drawing its frames and
// banners) and exit code 5.
TEST(Viewer, RemoteModeWithoutALine) {
  const std::string file = Temp("door.txt");
  WriteFile(file, "|WHello\r");
  const std::string screen_path = Temp("door.txt.out.txt");
  const std::string report_path = Temp("door.json");
  ASSERT_EQ(RunViewer("--pipe", file, screen_path, report_path,
                      "VORTZINE_REMOTE_LINE=/nonexistent/line ", " --idle-ms 10000"),
            5);
  const std::string report = ReadFile(report_path);
  EXPECT_NE(report.find("\"emulated_ms\": 3154"), std::string::npos) << report;
  EXPECT_NE(ReadFile(screen_path).find("User Dropped Carrier"), std::string::npos);
}

// fd:N names a descriptor the BBS handed over, never one the program opens itself; without a
// terminal, standard input may be the line (as inetd hands a socket over).
TEST(Viewer, RemoteModeLineDescriptors) {
  const std::string file = Temp("door-fd.txt");
  WriteFile(file, "|WHello\r");
  const struct Case {
    const char* what;
    std::string before;
    std::string after;
    int exit_code;
  } cases[] = {
      // Not open at the start (whatever the test was given), the first the program opens.
      {"the recording's own descriptor", "VORTZINE_REMOTE_LINE=fd:3 ",
       " --record " + Temp("door-fd.cast") + " 3>&-", 5},
      {"standard input, handed over", "VORTZINE_REMOTE_LINE=fd:0 ", " 0<>/dev/null", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string screen_path = Temp("door-fd.out.txt");
    ASSERT_EQ(RunViewer("--pipe", file, screen_path, Temp("door-fd.json"), c.before,
                        " --idle-ms 10000" + c.after),
              c.exit_code);
    const std::string screen = ReadFile(screen_path);
    EXPECT_EQ(screen.find("User Dropped Carrier") != std::string::npos, c.exit_code == 5) << screen;
  }
  // The recording is the program's alone: a valid header, no mirrored text in it.
  const std::string cast = ReadFile(Temp("door-fd.cast"));
  EXPECT_EQ(cast.rfind("{\"version\": 2", 0), 0u) << cast.substr(0, 80);
}

TEST(Viewer, MissingFile) {
  const std::string command =
      std::string(VORTZINE_BINARY) + " --headless --type " + Temp("no-such-file") + " 2>/dev/null";
  const int status = std::system(command.c_str());
  EXPECT_EQ(WEXITSTATUS(status), 2);
}

}  // namespace
