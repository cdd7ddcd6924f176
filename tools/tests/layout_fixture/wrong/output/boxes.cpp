// The magazine's side reaching into the host: refused.
#include "host/audio/player.h"
#include "services/music_kit.h"
