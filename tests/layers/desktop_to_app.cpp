// Compiled as part of the desktop: must fail, the desktop cannot see the program's entry.
#include "app/Project1.h"
#include "desktop/PlayerBridge.h"
