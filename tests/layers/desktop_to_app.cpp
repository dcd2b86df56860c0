// Compiled as part of the desktop: must fail, the desktop cannot see the program's entry.
#include "desktop/PlayerBridge.h"
#include "app/Project1.h"
