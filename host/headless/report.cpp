/*
 * Builds the JSON text by hand in a fixed order and hands it over as one string to be written. The
 * palette comes last and closes the object, so each field before it can end in a comma however
 * many extra fields there are.
 */
#include "host/headless/report.h"

#include "host/files/whole_file.h"

namespace vz {

std::string ReportAsJson(const RunReport& r) {
  std::string j = "{\n";
  j += "  \"ended\": " + std::string(r.ended ? "true" : "false") + ",\n";
  j += "  \"exit_code\": " + (r.exit_code ? std::to_string(*r.exit_code) : "null") + ",\n";
  j += "  \"emulated_ms\": " + std::to_string(r.emulated_ms) + ",\n";
  j += "  \"frames\": " + std::to_string(r.frames) + ",\n";
  j += "  \"rows\": " + std::to_string(r.rows) + ",\n";
  j += "  \"cursor\": [" + std::to_string(r.cursor_column) + ", " + std::to_string(r.cursor_row) +
       "],\n";
  // Nothing is quoted or escaped here: a text value has to arrive with its own quotes.
  for (const auto& [name, value] : r.extra) j += "  \"" + name + "\": " + value + ",\n";
  j += "  \"palette\": [";
  for (std::size_t i = 0; i < r.palette.size(); ++i) {
    const Rgb6& c = r.palette[i];
    j += (i ? ", [" : "[") + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " +
         std::to_string(c.b) + "]";
  }
  j += "]\n}\n";
  return j;
}

bool WriteReport(const std::string& path, const RunReport& report, std::string* error) {
  return WriteWholeFile(path, ReportAsJson(report), error);
}

}  // namespace vz
