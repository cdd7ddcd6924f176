// Any bytes as VORTZINE.TAB: what the reader takes it holds to every limit the menus rely on,
// writes back to the same bytes (or, from the version before, to the same tables), and shows as an
// issue whose every view stays in its tables.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "issue_folder/tables_file.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string error;
  std::optional<vz::IssueData> tables = vz::ReadTablesFile(bytes, &error);
  if (!tables) {
    Check(!error.empty());
    return 0;
  }
  Check(!vz::WhatIsWrongWith(*tables));
  // A file of today's version writes back to its own bytes; one of the four-section version
  // before it to a file of today's that reads back to the same tables.
  const std::string written = vz::TablesFileBytes(*tables);
  if (static_cast<uint8_t>(bytes[16]) == 1) {
    Check(vz::ReadTablesFile(written, &error) == tables);
  } else {
    Check(written == bytes);
  }
  const vz::HeldIssue held(std::move(*tables), vz::DataFiles{});
  const vz::Issue& issue = held.issue();
  for (int s = 1; s <= issue.section_count; ++s) {
    for (const vz::SectionItem& item : issue.sections[s]) {
      Check(vz::FullWidthForm(item).size() == 61);
      Check(vz::HighlightedForm(item).size() <= 13 + 61);
    }
  }
  for (const vz::ScreenImage* image : issue.pictures) {
    Check(image->length == image->columns * image->rows * 2);
  }
  return 0;
}
