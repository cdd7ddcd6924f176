// The door build: the writer's output reaches a caller on a pseudo-terminal, and a hang-up in
// the middle of a text ends the program with the fatal message box.
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "machine/program_end.h"
#include "output/tests/caller_end.h"
#include "output/tests/output_rig.h"

namespace vz {
namespace {

static_assert(kRemoteModeBuild, "built only with VORTZINE_REMOTE_MODE");

using testing::OutputRig;
using testing::Receive;

TEST(RemoteMode, CallerOnAPseudoTerminal) {
  int caller_fd = -1;      // the caller's end, hung up by the bell hook
  std::string last_heard;  // what the caller heard before hanging up
  int door_fd = -1;
  termios raw{};
  cfmakeraw(&raw);  // the BBS leaves the line raw
  ASSERT_EQ(openpty(&caller_fd, &door_fd, nullptr, &raw, nullptr), 0);
  OutputRig rig(OpenRemoteLine("fd:" + std::to_string(door_fd)));
  ASSERT_TRUE(rig.link.RemoteMode());

  rig.writer.WritePipeLine("|RHi");
  // The emulator sees the n first and answers with the cursor position (column, then row)
  // before the n itself goes out.
  rig.writer.WritePipe("\x1b[6n|w");
  const std::string expected =
      "\x1b[0;31;1mHi\r\n"
      "\x1b[6\x1b[1;2Rn"
      "\x1b[0m";
  EXPECT_EQ(Receive(caller_fd, expected.size()), expected);
  EXPECT_EQ(rig.Chars(1, 1, 3), "Hi ");

  // The caller hangs up while "ab", the bell and "cd" are being written.
  rig.ansi.InstallHooks({.bell = [&] {
    last_heard = Receive(caller_fd, 2);
    close(caller_fd);
  }});
  int exit_code = -1;
  try {
    rig.writer.WritePipe(
        "ab\x07"
        "cd");
  } catch (const ProgramEnd& end) {
    exit_code = end.exit_code;
  }
  EXPECT_EQ(exit_code, 5);
  EXPECT_EQ(last_heard, "ab");
  EXPECT_FALSE(rig.link.RemoteMode());
  EXPECT_EQ(rig.Chars(31, 7, 20), "User Dropped Carrier");
  EXPECT_EQ(rig.Chars(30, 8, 23), "Returning to LanternBBS");
  EXPECT_EQ(rig.Chars(32, 13, 19), "Error/Exit Code \xFE 5");
  EXPECT_EQ(rig.t.pc.CursorRow(), 15);
}

}  // namespace
}  // namespace vz
