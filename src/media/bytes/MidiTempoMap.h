// The real time of a MIDI file's ticks. In metrical time (ticks per quarter note) a tick lasts
// as long as the tempo in force says; in frame time (frames a second and ticks a frame) every
// tick lasts the same and tempo events mean nothing. Pure code: no Qt, no GStreamer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace midi {

__extension__ typedef unsigned __int128 Wide; // products of ticks and tempos do not fit 64 bits

// Ticks far beyond any song; a tick up to here fits the tempo map's packed entries.
constexpr std::uint64_t kLastTick = (std::uint64_t(1) << 40) - 1;
constexpr std::uint32_t kDefaultTempoUs = 500000; // 120 beats a minute, until a tempo event

// The header's time division: positive, ticks per quarter note; with its top bit set, the
// negative frame rate in its high byte and the ticks per frame in its low byte.
class Timebase {
public:
    // False for a division that gives no time: zero ticks, or zero frames or ticks a frame.
    bool read(std::uint16_t division);
    bool frames() const { return m_frames; }
    std::uint32_t ticksPerQuarter() const { return m_ticksPerQuarter; }
    // Frame time: a tick lasts 1'000'000 * m_frameNum / m_frameDen microseconds.
    Wide frameNumerator() const { return m_frameNum; }
    Wide frameDenominator() const { return m_frameDen; }

private:
    bool m_frames = false;
    std::uint32_t m_ticksPerQuarter = 0;
    std::uint32_t m_frameNum = 0;
    std::uint32_t m_frameDen = 0;
};

// The tempo events of every track, in the order in which they sound. Each takes 8 bytes, near
// the 7 or more it took in the file, so the map never grows much beyond the file's size.
class TempoMap {
public:
    void add(std::uint64_t tick, std::uint32_t usPerQuarter);
    // Puts the events of several tracks in the order of their ticks; within a tick the file's
    // own order stays, so the last one given is the one in force.
    void finish();
    // True when the tempo in force changes after the start.
    bool changes() const;

    std::size_t size() const { return m_entries.size(); }
    std::uint64_t tick(std::size_t i) const { return m_entries[i] >> 24; }
    std::uint32_t tempo(std::size_t i) const { return std::uint32_t(m_entries[i] & 0xFFFFFF); }

private:
    std::vector<std::uint64_t> m_entries; // tick << 24 | microseconds per quarter note
};

// Walks the map forward along one track: the time of each tick, asked in rising order, costs
// only the tempo events passed since the last one.
class TempoClock {
public:
    TempoClock(const TempoMap& map, const Timebase& base) : m_map(map), m_base(base) {}
    // The time of `tick`, in units of 1 / denominator() microseconds; ticks never go back.
    Wide at(std::uint64_t tick);
    Wide denominator() const;

private:
    const TempoMap& m_map;
    const Timebase& m_base;
    std::size_t m_next = 0;
    std::uint64_t m_tick = 0;
    Wide m_time = 0;
    std::uint32_t m_tempo = kDefaultTempoUs;
};

// Rounds time given in 1/denominator microseconds to whole units of `unitUs` microseconds.
std::uint64_t roundedUnits(Wide time, Wide denominator, std::uint64_t unitUs);

} // namespace midi
