#include "host/files/dos_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "testing/test_files.h"

namespace vz {
namespace {

using testing::TempDir;

std::string ReadAll(DosFile& file) {
  std::string bytes;
  for (int c = file.ReadByte(); c >= 0; c = file.ReadByte()) bytes += static_cast<char>(c);
  return bytes;
}

// The drive opens only plain files, by name from the current directory or where a name is
// placed; a link put in a placed file's stead is not followed.
TEST(HostDosDrive, OpensOnlyPlainFiles) {
  const TempDir dir;
  std::ofstream(dir.File("PLAIN.DAT"), std::ios::binary) << "a\r\nb\x1a";
  std::filesystem::create_directory(dir.File("FOLDER.DAT"));
  ASSERT_EQ(::mkfifo(dir.File("PIPE.DAT").c_str(), 0600), 0);
  std::filesystem::create_symlink(dir.File("PLAIN.DAT"), dir.File("LINK.DAT"));
  DataFiles files;
  files.Place("PLACED.DAT", dir.File("PLAIN.DAT"));
  files.Place("LINKED.DAT", dir.File("LINK.DAT"));

  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  HostDosDrive drive;
  struct Case {
    const char* name;
    bool opens;
  } cases[] = {
      // A bare name follows a link in the current directory; a placed one does not.
      {"PLAIN.DAT", true}, {"FOLDER.DAT", false}, {"PIPE.DAT", false},   {"MISSING.DAT", false},
      {"LINK.DAT", true},  {"PLACED.DAT", true},  {"LINKED.DAT", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<DosFile> file = drive.OpenForReading(c.name, &files);
    EXPECT_EQ(file != nullptr, c.opens);
    EXPECT_EQ(CanOpenForReading(c.name, &files), c.opens);
    if (!file) continue;
    EXPECT_EQ(ReadAll(*file), "a\r\nb\x1a");  // the bytes as they are: the text file reads lines
    EXPECT_FALSE(file->Failed());
  }
  std::filesystem::current_path(before);
}

TEST(HostDosDrive, AHeldFileCanBeOpenedWithoutTheDrive) {
  DataFiles files;
  files.Hold("HELD.DAT", "x");
  EXPECT_TRUE(CanOpenForReading("HELD.DAT", &files));
  EXPECT_EQ(HostDosDrive().OpenForReading("HELD.DAT", &files), nullptr);
}

}  // namespace
}  // namespace vz
