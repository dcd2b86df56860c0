// Compiled as part of the desktop: the player component and the toolkit below it are in reach.
#include "desktop/PlayerHost.h"
#include "media/TMediaPlayer.h"
#include "toolkit/InputRule.h"

int layersDesktopToMedia()
{
    return sizeof(TMediaPlayer) > 0 ? 0 : 1;
}
