// Base64 (RFC 4648, with padding): bytes as text that can stand inside a page's script.
#pragma once

#include <string>
#include <string_view>

namespace vz {

std::string Base64(std::string_view bytes);

}  // namespace vz
