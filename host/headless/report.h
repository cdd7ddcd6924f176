// The JSON report of a headless run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "machine/frame.h"

namespace vz {

struct RunReport {
  bool ended = false;            // the program ended by itself
  std::optional<int> exit_code;  // its exit code, when it ended
  int64_t emulated_ms = 0;
  uint64_t frames = 0;
  int rows = 25;
  int cursor_column = 1;
  int cursor_row = 1;
  Dac palette{};
  // Further fields from other parts of the program, as name and ready JSON value.
  std::vector<std::pair<std::string, std::string>> extra;
};

std::string ReportAsJson(const RunReport& report);
bool WriteReport(const std::string& path, const RunReport& report, std::string* error);

}  // namespace vz
