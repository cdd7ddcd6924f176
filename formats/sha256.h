// SHA-256 (FIPS 180-4), for the hashes an exported issue lists and the web page checks. Small
// and on its own: the web edition hashes with it too, where no system library is linked.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vz {

using Sha256Digest = std::array<uint8_t, 32>;

Sha256Digest Sha256(std::string_view bytes);
// The digest as 64 lower-case hex digits, as sha256sum prints it.
std::string Sha256Hex(std::string_view bytes);

}  // namespace vz
