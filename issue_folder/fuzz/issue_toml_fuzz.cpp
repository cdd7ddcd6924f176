// Any bytes as issue.toml, in a folder that holds the sample issue's files: the folder is read
// without harm whatever the text (nested past the parser's stack, too large, broken); every
// fault is FILE:LINE: message and at most 50 are printed; and a folder that checks clean
// holds tables within every limit the menus rely on, which its tables file keeps.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "issue_folder/issue_folder.h"
#include "issue_folder/tables_file.h"
#include "issue_folder/toml_limits.h"
#include "testing/fuzz_scratch.h"
#include "testing/host_folder.h"

namespace {

namespace fs = std::filesystem;

void Check(bool ok) {
  if (!ok) std::abort();
}

// FILE:LINE: message, with LINE a number from 1.
bool IsFaultLine(std::string_view fault) {
  const std::size_t colon = fault.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  std::size_t at = colon + 1;
  const std::size_t digits = at;
  while (at < fault.size() && std::isdigit(static_cast<unsigned char>(fault[at]))) ++at;
  return at > digits && fault[digits] != '0' && fault.substr(at, 2) == ": " &&
         fault.size() > at + 2;
}

void ReadTheFolder(std::string_view text) {
  const vz::testing::HostFolder host;
  vz::IssueFolder folder = vz::ReadIssueFolder(".", host.files, host.modules);
  for (const std::string& fault : folder.faults) Check(IsFaultLine(fault));
  Check(vz::FaultLines(".", folder.faults).size() <=
        std::min(folder.faults.size(), vz::kFaultsShown + 1));
  if (vz::CheckTomlLimits(text)) Check(folder.faults.size() == 1);
  if (!folder.faults.empty()) return;
  Check(!vz::WhatIsWrongWith(folder.data));
  const std::string tables = vz::TablesFileBytes(folder.data);
  std::string error;
  Check(vz::ReadTablesFile(tables, &error).has_value());
  for (const std::string& module : folder.modules) {
    Check(!module.empty() && module.size() <= vz::kWholeFileLimitBytes);
  }
  const std::unique_ptr<vz::HeldIssue> held = vz::HoldIssue(std::move(folder));
  const vz::Issue& issue = held->issue();
  for (int s = 1; s <= issue.section_count; ++s) {
    for (const vz::SectionItem& item : issue.sections[s]) {
      Check(vz::FullWidthForm(item).size() == 61);
      Check(vz::HighlightedForm(item).size() <= 13 + 61);
      if (item.action != vz::ItemAction::kSlideshow) {
        Check(item.first_line >= 1 && item.first_line <= item.last_line);
      }
    }
  }
  for (const vz::ScreenImage* image : issue.pictures) {
    Check(image->length == image->columns * image->rows * 2);
  }
}

// The scratch folder, with the sample issue's files in it once before the first input; its two
// scores made small, since the tune writer has a fuzzer of its own and every input that checks
// clean would draw them again.
class SampleIssueScratch {
 public:
  SampleIssueScratch() {
    folder_.Run("issue.toml", nullptr, 0, [] {
      fs::copy(VZ_SAMPLE_ISSUE, ".",
               fs::copy_options::recursive | fs::copy_options::overwrite_existing);
      constexpr std::string_view kSmallScore =
          "title small\nsample 1 lead square cycle=32 loop\npattern 0\n1 = C-2:1 .*63\nend\n"
          "order 0\n";
      std::string error;
      for (const char* name : {"music/theme.score", "music/slides.score"}) {
        Check(vz::WriteWholeFile(name, kSmallScore, &error));
      }
    });
  }
  void Run(const uint8_t* data, std::size_t size) const {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    folder_.Run("issue.toml", data, size, [text] { ReadTheFolder(text); });
  }

 private:
  vz::fuzz::ScratchFolder folder_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const SampleIssueScratch scratch;
  scratch.Run(data, size);
  return 0;
}
