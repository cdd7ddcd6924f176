// A test of the reader with the display and a fake from testing/: allowed.
#include "display/palette.h"
#include "reader/article_reader.h"
#include "testing/fake_music_kit.h"
