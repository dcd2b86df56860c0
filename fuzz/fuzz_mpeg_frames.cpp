// The MP3 frame walker on any bytes: from the start, after an ID3v2 tag, and from a resync.
#include "media/bytes/MpegFrameWalk.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::int64_t tag = mpeg::id3v2Size(data, size);
    if (tag < 0)
        std::abort();
    for (const std::size_t at : {std::size_t(0), std::size_t(tag)}) {
        if (at >= size)
            continue;
        const mpeg::Walk walk = mpeg::walkFrames(data, size, at);
        if (walk.frames > 0 && (walk.rate <= 0 || walk.samples < 0 || walk.end <= 0))
            std::abort();
    }
    if (const std::optional<std::size_t> start = mpeg::resync(data, size, 0, 3)) {
        if (*start >= size || mpeg::walkFrames(data, size, *start).frames < 3)
            std::abort();
    }
    return 0;
}
