// Compiled as part of the media layer: the toolkit below it is in reach.
#include "media/TMediaPlayer.h"
#include "toolkit/TForm.h"

int layersMediaToToolkit()
{
    return sizeof(TForm) > 0 ? 0 : 1;
}
