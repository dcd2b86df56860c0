// Compiled as part of the media layer: must fail, the media layer cannot see the program.
#include "main_window/TForm1.h"
#include "media/TMediaPlayer.h"
