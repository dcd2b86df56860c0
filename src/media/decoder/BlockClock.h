// The time of coded blocks that each hold the same number of samples (ADPCM, GSM 6.10): a block's
// start from the samples the blocks before it hold, and the block that holds a time. The
// player's own file feed and the decoder's stamp blocks with it alike, whatever the header's
// byte rate says.
#pragma once

#include <cstdint>

namespace blockclock {

__extension__ using Wide = unsigned __int128;

constexpr std::uint64_t kSecondNs = 1000000000ULL;

// Where block `block` starts, in nanoseconds.
constexpr std::uint64_t timeOf(std::uint64_t block, int samplesPerBlock, int rate)
{
    return rate <= 0 ? 0
                     : std::uint64_t(Wide(block) * Wide(std::uint64_t(samplesPerBlock)) *
                                     kSecondNs / Wide(std::uint64_t(rate)));
}

// The block that holds the time `ns`.
constexpr std::uint64_t blockAt(std::uint64_t ns, int samplesPerBlock, int rate)
{
    return samplesPerBlock <= 0
               ? 0
               : std::uint64_t(Wide(ns) * Wide(std::uint64_t(rate)) /
                               (Wide(kSecondNs) * Wide(std::uint64_t(samplesPerBlock))));
}

} // namespace blockclock
