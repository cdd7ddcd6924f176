/*
 * Tells a picture's form by its file extension, and converts by parsing the bytes into a checked
 * PictureSource, then writing that out in the opposite form.
 */
#include "authoring/picture_conversion.h"

#include <cctype>
#include <filesystem>

#include "authoring/picture_sources.h"

namespace vz {

std::optional<PictureForm> PictureFormOfName(std::string_view path) {
  // The last extension counts: "a.txt.bin" gives ".bin", but a file named just ".bin" has none.
  std::string extension = std::filesystem::path(path).extension().string();
  // tolower is undefined for a negative char, hence the cast to unsigned char first.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == ".txt") return PictureForm::kSource;
  if (extension == ".bin") return PictureForm::kBin;
  return std::nullopt;
}

std::optional<std::string> ConvertPicture(PictureForm from, std::string_view name,
                                          std::string_view bytes,
                                          std::vector<std::string>& errors) {
  if (from == PictureForm::kSource) {
    const std::optional<PictureSource> source = ParsePictureSource(name, bytes, errors);
    if (!source) return std::nullopt;
    return PictureBin(*source);
  }
  const std::optional<PictureSource> source = PictureSourceFromBin(name, bytes, errors);
  // The parser has already put the reason in errors.
  if (!source) return std::nullopt;
  return PictureSourceText(*source);
}

}  // namespace vz
