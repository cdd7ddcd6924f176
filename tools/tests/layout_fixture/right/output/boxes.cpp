// The magazine's side on the machine, the services and the formats: allowed.
#include "formats/ansi_colours.h"
#include "machine/machine.h"
#include "output/boxes.h"
#include "services/music_kit.h"
