// Compiled as part of the readers of file bytes: their own headers are in reach.
#include "media/bytes/MediaProbe.h"
#include "media/bytes/WavHeader.h"

int layersBytesToBytes()
{
    return sizeof(MediaProbe::Result) > 0 && sizeof(WavHeader) > 0 ? 0 : 1;
}
