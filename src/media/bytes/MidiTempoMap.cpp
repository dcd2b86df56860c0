#include "media/bytes/MidiTempoMap.h"

#include <algorithm>

namespace midi {

bool Timebase::read(std::uint16_t division)
{
    m_frames = (division & 0x8000) != 0;
    if (!m_frames) {
        m_ticksPerQuarter = division;
        return division != 0;
    }
    // The high byte is the frame rate as a negative number: -24, -25, -29 or -30. 29 stands
    // for 30 frames with frames dropped, 29.97 frames a second in real time.
    const auto rate = std::uint32_t(256 - (division >> 8));
    const std::uint32_t ticksPerFrame = division & 0xFF;
    if (rate == 0 || ticksPerFrame == 0)
        return false;
    m_frameNum = 1000000u * (rate == 29 ? 1001u : 1u);
    m_frameDen = (rate == 29 ? 30000u : rate) * ticksPerFrame;
    return true;
}

void TempoMap::add(std::uint64_t tick, std::uint32_t usPerQuarter)
{
    m_entries.push_back(tick << 24 | (usPerQuarter & 0xFFFFFF));
}

void TempoMap::finish()
{
    const auto byTick = [](std::uint64_t a, std::uint64_t b) { return a >> 24 < b >> 24; };
    // One tempo track, as nearly every file has, is in order already and costs no sort.
    if (!std::is_sorted(m_entries.begin(), m_entries.end(), byTick))
        std::stable_sort(m_entries.begin(), m_entries.end(), byTick);
}

bool TempoMap::changes() const
{
    std::uint32_t inForce = kDefaultTempoUs;
    for (std::size_t i = 0; i < size(); ++i) {
        if (tick(i) > 0 && tempo(i) != inForce)
            return true;
        inForce = tempo(i);
    }
    return false;
}

Wide TempoClock::denominator() const
{
    return m_base.frames() ? m_base.frameDenominator() : Wide(m_base.ticksPerQuarter());
}

Wide TempoClock::at(std::uint64_t tick)
{
    if (m_base.frames())
        return Wide(tick) * m_base.frameNumerator();
    while (m_next < m_map.size() && m_map.tick(m_next) <= tick) {
        const std::uint64_t change = std::max(m_map.tick(m_next), m_tick);
        m_time += Wide(change - m_tick) * m_tempo;
        m_tick = change;
        m_tempo = m_map.tempo(m_next++);
    }
    return m_time + Wide(tick - std::min(tick, m_tick)) * m_tempo;
}

std::uint64_t roundedUnits(Wide time, Wide denominator, std::uint64_t unitUs)
{
    const Wide unit = denominator * unitUs;
    const Wide rounded = time + unit / 2;
    if (rounded >> 64 == 0 && unit >> 64 == 0) // nearly always: a 64-bit division is far faster
        return std::uint64_t(rounded) / std::uint64_t(unit);
    return std::uint64_t(rounded / unit);
}

} // namespace midi
