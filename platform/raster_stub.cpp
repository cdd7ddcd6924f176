// Placeholder until the font-based rasteriser lands.
#include "platform/raster.h"

namespace vz {

RgbImage RasteriseFrame(const Frame&) { return RgbImage{720, 400, std::vector<uint8_t>(720 * 400 * 3)}; }

bool WritePng(const std::string&, const RgbImage&, std::string* error) {
  if (error) *error = "PNG output is not built yet";
  return false;
}

}  // namespace vz
