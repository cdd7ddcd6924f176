// Text made safe to print on a terminal: a message that repeats what the user gave (a path, an
// option) must not carry escape sequences to the terminal that shows it.
#pragma once

#include <string>
#include <string_view>

namespace vz {

// `text` with every control byte (C0, DEL), every C1 control written in UTF-8 and every byte
// that is no part of a well-formed UTF-8 character shown as \xHH, one escape per byte. Other
// characters, accented letters among them, stay as they are.
std::string PrintableText(std::string_view text);

}  // namespace vz
