// The manifest --export-issue writes beside an issue's files: their names, sizes and SHA-256,
// and the issue's name from its issue.toml.
#include "shell/issue_manifest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "formats/sha256.h"
#include "testing/child_process.h"
#include "testing/test_files.h"

namespace vz {
namespace {

TEST(IssueManifest, ListsEachFileWithItsSizeAndHash) {
  const std::string text =
      IssueManifestText("Vortzine \"#2\" \\ test", {{"A.DAT", "abc"}, {"B.TAB", ""}});
  EXPECT_EQ(text,
            "{\n"
            "  \"format\": \"vortzine-issue 1\",\n"
            "  \"name\": \"Vortzine \\\"#2\\\" \\\\ test\",\n"
            "  \"files\": [\n"
            "    {\"name\": \"A.DAT\", \"size\": 3, \"sha256\": "
            "\"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad\"},\n"
            "    {\"name\": \"B.TAB\", \"size\": 0, \"sha256\": "
            "\"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855\"}\n"
            "  ]\n"
            "}\n");
  // Without a name there is no name line; control characters are escaped.
  EXPECT_EQ(IssueManifestText("", {}).find("\"name\": \"Vortzine"), std::string::npos);
  EXPECT_NE(IssueManifestText("a\tb", {}).find("\"a\\u0009b\""), std::string::npos);
}

// The sample issue exported by the program: the four files it wrote, in order, as they are.
TEST(IssueManifest, TheExportListsTheFilesItWrote) {
  const testing::TempDir scratch;
  const std::string out = scratch.File("site");
  testing::ChildSetup setup;
  setup.directory = scratch.path();
  testing::Child child = testing::Child::Start(
      {VORTZINE_BINARY, "--issue", VZ_SOURCE_DIR "/examples/issue0", "--export-issue", out}, setup);
  ASSERT_EQ(child.Wait(std::chrono::seconds(60)), 0);
  const std::string manifest = testing::ReadFile(out + "/vortzine-issue.json");
  EXPECT_NE(manifest.find("\"name\": \"Vortzine #0 (the sample issue)\""), std::string::npos);
  const std::regex entry(R"re(\{"name": "([^"]+)", "size": (\d+), "sha256": "([0-9a-f]{64})"\})re");
  std::vector<std::string> names;
  for (auto it = std::sregex_iterator(manifest.begin(), manifest.end(), entry);
       it != std::sregex_iterator(); ++it) {
    const std::string bytes = testing::ReadFile(out + "/" + (*it)[1].str());
    names.push_back((*it)[1]);
    EXPECT_EQ((*it)[2].str(), std::to_string(bytes.size())) << (*it)[1];
    EXPECT_EQ((*it)[3].str(), Sha256Hex(bytes)) << (*it)[1];
  }
  EXPECT_EQ(names,
            (std::vector<std::string>{"VORTZINE.DAT", "MAGMUSIC.0", "MAGMUSIC.1", "VORTZINE.TAB"}));
}

}  // namespace
}  // namespace vz
