// Compiled as part of the desktop: must fail, the desktop cannot see the opening routines.
#include "desktop/PlayerBridge.h"
#include "playback/ButtonSets.h"
