// The reader reaching up into the shell: refused.
#include "display/palette.h"
#include "shell/program.h"
