// The WAVE header reader on any bytes: whatever it accepts must describe sound inside the file.
#include "media/bytes/WavHeader.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The reader sees the head of a file that may be longer than what it was given.
    for (const std::uint64_t fileSize : {std::uint64_t(size), std::uint64_t(size) * 3}) {
        const std::optional<WavHeader> header = readWavHeader(data, size, fileSize);
        if (!header)
            continue;
        if (header->dataOffset > fileSize || header->dataSize > fileSize - header->dataOffset)
            std::abort(); // the data would lie outside the file
        if (header->channels <= 0 || header->rate <= 0 || header->blockAlign <= 0 ||
            header->lengthMs() < 0)
            std::abort();
    }
    return 0;
}
