// --convert-picture IN OUT: a picture's .BIN into its text source, or a source into its .BIN.
#pragma once

#include "shell/command_line.h"

namespace vz {

// Reads IN, turns it into the other form (which, IN's name says) and writes OUT; gives the exit
// code. A faulty source prints each fault as FILE:LINE and writes nothing; a file that cannot be
// read or written, or names that do not say which way, is one line.
int ConvertPictureFile(const CommandLine& cl);

}  // namespace vz
