// A machine file that reaches into the host: the layout check must refuse it.
#include <SDL.h>
#include <termios.h>
#include <xmp.h>

#include "host/terminal/terminal_front_end.h"
#include "machine/machine.h"
