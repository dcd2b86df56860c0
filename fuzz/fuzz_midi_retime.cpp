// The MIDI rewriting on any bytes: nothing is written unless the song is rewritten; what it
// writes is a whole file of track chunks with the same number of tracks and one tempo, which
// needs no rewriting again and lasts as long as the song did. A song whose chunk runs past the
// file's end is never rewritten, and that check and the one for a system message in a track
// read only within the file.
#include "media/bytes/MidiRetime.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

std::uint32_t be(const std::uint8_t* at, int bytes)
{
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | at[i];
    return value;
}

// The chunks after the header fill the file exactly, and each is a track.
bool wholeTracks(const std::vector<std::uint8_t>& song, std::uint32_t tracks)
{
    std::size_t at = 14;
    std::uint32_t count = 0;
    while (song.size() - at >= 8 && std::memcmp(song.data() + at, "MTrk", 4) == 0) {
        at += 8 + std::size_t(be(song.data() + at + 4, 4));
        ++count;
    }
    return at == song.size() && count == tracks;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> song;
    const midi::RetimeResult result = midi::retime(
        data, size, [&song](const std::uint8_t* bytes, std::size_t n) {
            song.insert(song.end(), bytes, bytes + n);
            return true;
        });
    const auto readAt = [&](std::uint64_t offset, std::uint8_t* into, std::size_t bytes) {
        if (offset > size)
            std::abort();
        const std::size_t n = std::min(bytes, std::size_t(size - offset));
        std::memcpy(into, data + offset, n);
        return n;
    };
    const bool pastEnd = midi::chunkRunsPastEnd(readAt, size);
    if (pastEnd && result.outcome == midi::Outcome::Rewritten)
        std::abort();
    if (!pastEnd)
        (void)midi::holdsSystemMessage(readAt, size); // reads only within the file
    if (result.outcome != midi::Outcome::Rewritten) {
        if (!song.empty() || (result.outcome == midi::Outcome::Refused) == result.reason.empty())
            std::abort();
        return 0;
    }
    if (song.size() < 14 || std::memcmp(song.data(), "MThd", 4) != 0 ||
        std::memcmp(song.data() + 10, data + 10, 2) != 0 || !wholeTracks(song, be(data + 10, 2)))
        std::abort();
    const midi::RetimeResult again = midi::retime(
        song.data(), song.size(), [](const std::uint8_t*, std::size_t) { return false; });
    if (again.outcome != midi::Outcome::NotNeeded)
        std::abort(); // a rewritten song still changed its tempo
    if (std::llabs(again.lengthMs - result.lengthMs) > 1)
        std::abort(); // the song's events moved in time
    return 0;
}
