// A test of the magazine's side on the real host: refused (a fake under testing/ serves).
#include "output/boxes.h"
#include "testing/fake_music_kit.h"
#include "host/audio/null_audio_sink.h"
