/*
 * Converts one picture file between its two forms and returns the exit status. The names are
 * checked first, the input is read whole and converted in memory, and the output is written last,
 * so a refused conversion leaves an existing output file untouched.
 */
#include "shell/convert_picture.h"

#include <cstdio>
#include <string>
#include <vector>

#include "authoring/picture_conversion.h"
#include "formats/printable_text.h"
#include "host/files/whole_file.h"
#include "machine/exit_status.h"
#include "shell/error_line.h"

namespace vz {

int ConvertPictureFile(const CommandLine& cl) {
  const std::string& in = cl.convert_from;
  const std::string& out = cl.convert_to;
  std::string error;
  if (!OutputsApart(cl, &error)) return Failed(error);
  const std::optional<PictureForm> from = PictureFormOfName(in);
  if (!from) {
    return Failed("--convert-picture reads a .BIN or a picture source (.txt), not " + in);
  }
  // `from` holds a value here, so an output name that gives no form compares unequal and passes
  // this test; only two names of the same form are refused.
  if (PictureFormOfName(out) == from) {
    return Failed("--convert-picture makes a .BIN of a source or a source of a .BIN: " + in +
                  " and " + out + " are of one kind");
  }
  std::string bytes;
  if (!ReadWholeFile(in, bytes)) return Failed("cannot read " + in);
  std::vector<std::string> faults;
  const std::optional<std::string> converted = ConvertPicture(*from, in, bytes, faults);
  if (!converted) {
    // As --check-issue prints them: FILE:LINE first, for an editor to jump to.
    for (const std::string& fault : faults)
      std::fprintf(stderr, "%s\n", PrintableText(fault).c_str());
    return kExitBadInput;
  }
  if (!WriteWholeFile(out, *converted, &error)) return Failed(error);
  return kExitNormal;
}

}  // namespace vz
