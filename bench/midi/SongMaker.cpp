#include "SongMaker.h"

namespace bench {
namespace {

constexpr int kTracks = 16; // the conductor and fifteen players
constexpr std::uint32_t kQuarter = 96;

void put(std::vector<std::uint8_t>& out, std::initializer_list<std::uint8_t> bytes)
{
    out.insert(out.end(), bytes);
}

void putBe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(std::uint8_t(value >> (8 * i)));
}

// The chunk's length is filled in once its events are written.
std::size_t beginTrack(std::vector<std::uint8_t>& out)
{
    put(out, {'M', 'T', 'r', 'k', 0, 0, 0, 0});
    return out.size();
}

void endTrack(std::vector<std::uint8_t>& out, std::size_t start)
{
    put(out, {0x00, 0xFF, 0x2F, 0x00});
    const auto length = std::uint32_t(out.size() - start);
    for (int i = 0; i < 4; ++i)
        out[start - 4 + std::size_t(i)] = std::uint8_t(length >> (8 * (3 - i)));
}

// Seven bytes a quarter note: the tempo swings between 100 and 150 beats a minute.
void conductor(std::vector<std::uint8_t>& out, std::uint64_t quarters)
{
    const std::size_t start = beginTrack(out);
    for (std::uint64_t q = 0; q < quarters; ++q) {
        put(out, {std::uint8_t(q == 0 ? 0 : kQuarter), 0xFF, 0x51, 0x03});
        putBe(out, q % 2 ? 400000 : 600000, 3);
    }
    endTrack(out, start);
}

// A chord of four notes every quarter note, 24 bytes: each note on, and a quarter later on
// again at velocity 0.
void player(std::vector<std::uint8_t>& out, int channel, std::uint64_t quarters)
{
    const std::size_t start = beginTrack(out);
    put(out, {0x00, std::uint8_t(0x90 | channel)});
    for (std::uint64_t q = 0; q < quarters; ++q) {
        const auto root = std::uint8_t(48 + (q * 7 + std::uint64_t(channel)) % 24);
        const std::uint8_t chord[] = {root, std::uint8_t(root + 4), std::uint8_t(root + 7),
                                      std::uint8_t(root + 12)};
        for (int i = 0; i < 4; ++i) {
            if (q > 0 || i > 0)
                put(out, {0x00});
            put(out, {chord[i], 0x50});
        }
        for (int i = 0; i < 4; ++i)
            put(out, {std::uint8_t(i == 0 ? kQuarter : 0), chord[i], 0x00});
    }
    endTrack(out, start);
}

} // namespace

std::vector<std::uint8_t> makeSong(std::size_t targetBytes)
{
    // Seven bytes a quarter for the conductor, 24 for each player.
    const std::uint64_t quarters = targetBytes / (7 + 24 * (kTracks - 1));
    std::vector<std::uint8_t> out;
    out.reserve(targetBytes + 1024);
    put(out, {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, kTracks});
    putBe(out, kQuarter, 2);
    conductor(out, quarters);
    for (int channel = 0; channel < kTracks - 1; ++channel)
        player(out, channel == 9 ? 15 : channel, quarters);
    return out;
}

} // namespace bench
