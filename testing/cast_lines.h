// An asciicast recording read back for tests: its header and events, each line parsed as JSON
// (a line that does not parse fails the test).
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "testing/json_value.h"

namespace vz::testing {

inline std::vector<JsonValue> CastLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<JsonValue> lines;
  std::string line;
  while (std::getline(in, line)) {
    auto v = JsonReader::Parse(line);
    EXPECT_TRUE(v) << line;
    if (v) lines.push_back(std::move(*v));
  }
  return lines;
}

}  // namespace vz::testing
