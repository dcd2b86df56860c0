// Compiled as part of the desktop: must fail, the desktop cannot see the main window.
#include "desktop/PlayerBridge.h"
#include "main_window/TForm1.h"
