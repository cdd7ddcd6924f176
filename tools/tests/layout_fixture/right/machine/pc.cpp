// The machine on its own and the standard library: allowed.
#include <cstdint>

#include "machine/machine.h"
