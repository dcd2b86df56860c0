// Large format 1 MIDI songs for the benchmark, made in memory: a conductor track whose tempo
// changes every quarter note and note tracks of chords in running status, as large as asked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bench {

std::vector<std::uint8_t> makeSong(std::size_t targetBytes);

} // namespace bench
