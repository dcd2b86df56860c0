// Compiled as part of the readers of file bytes: their own headers are in reach.
#include "media/bytes/MediaProbe.h"
#include "media/bytes/WavHeader.h"

int layersBytesToBytes()
{
    const bool raw = MediaProbe::isRawFile(QStringLiteral("song.raw"));
    return raw && !readWavHeader(nullptr, 0, 0) ? 0 : 1;
}
