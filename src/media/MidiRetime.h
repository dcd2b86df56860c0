// Standard MIDI files whose tempo changes part-way. GStreamer 1.22's MIDI parser times every
// event by the tempo in force last, so such a song plays too fast or too slow before its last
// change. The player rewrites it first: every event keeps its place in real time, the tempo
// changes go, and one fixed tempo (a tick of 100 µs) stands at the start. Pure code over bytes:
// no Qt, no GStreamer, so that the fuzzing build can take it as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace midi {

// The tempo every rewritten file runs at, and its ticks per quarter note: 100 µs a tick.
constexpr std::uint32_t kFixedTempoUs = 1000000;
constexpr std::uint16_t kFixedDivision = 10000;

// The rewritten file, or nothing when the file needs none (no tempo change after its start) or
// cannot be read as a MIDI file with metrical time (then it is left to the parser as it is).
std::optional<std::vector<std::uint8_t>> retime(const std::uint8_t* bytes, std::size_t size);

} // namespace midi
