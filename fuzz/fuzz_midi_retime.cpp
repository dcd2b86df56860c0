// The MIDI rewriting on any bytes: what it writes is a song with one tempo, which needs no
// rewriting again, and it keeps the number of tracks.
#include "MidiRetime.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::optional<std::vector<std::uint8_t>> song = midi::retime(data, size);
    if (!song)
        return 0;
    if (song->size() < 14 || std::memcmp(song->data(), "MThd", 4) != 0 ||
        std::memcmp(song->data() + 10, data + 10, 2) != 0)
        std::abort();
    if (midi::retime(song->data(), song->size()))
        std::abort(); // a rewritten song still changed its tempo
    return 0;
}
