// A picture turned from one form into the other: a .BIN into its text source, a source into
// its .BIN. The build's picture_tool and `vortzine --convert-picture` both go through here.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vz {

enum class PictureForm { kSource, kBin };

// The form a file's name says: `.txt` a source, `.bin` (in any case) a .BIN; nothing for any
// other name.
std::optional<PictureForm> PictureFormOfName(std::string_view path);

// The bytes of a picture in the form `from`, in the other form. Faults go to errors ("name:line:
// message" for a source, "name: message" for a .BIN); nothing is given back when one was added.
std::optional<std::string> ConvertPicture(PictureForm from, std::string_view name,
                                          std::string_view bytes, std::vector<std::string>& errors);

}  // namespace vz
