// Text made safe to stand in an HTML page: code page 437 shown as Unicode, and the characters
// HTML gives a meaning escaped, so that nothing an issue holds becomes markup.
#pragma once

#include <string>
#include <string_view>

namespace vz {

// UTF-8 text with &, <, >, " and ' as entities (for text and for attribute values alike).
std::string HtmlEscaped(std::string_view utf8);
// Code page 437 bytes as escaped UTF-8; every byte, control bytes too, as the glyph the VGA shows.
std::string HtmlFromCp437(std::string_view bytes);

}  // namespace vz
