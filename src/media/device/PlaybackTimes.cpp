#include "media/device/PlaybackTimes.h"

#include <algorithm>

qint64 PlaybackTimes::length(std::optional<qint64> duration) const
{
    if (m_frozen)
        return m_length;
    return m_probed >= 0 ? m_probed : duration.value_or(m_estimate);
}

qint64 PlaybackTimes::position(std::optional<qint64> duration, std::optional<qint64> reading)
{
    noteLength(duration);
    const bool bounded = m_length > 0 || m_probed >= 0;
    // With no length known the end of the stream is where the position ran to: it never
    // jumps back to 0.
    if (m_atEnd)
        return bounded ? m_length : m_last;
    // Between two moves the position only goes forward: a sink that resumes from a pause, or
    // that lands a seek a sample short of where it was sent, reads a little back.
    if (!m_frozen && reading)
        m_last = std::max(m_last, *reading);
    return bounded ? std::min(m_last, m_length) : m_last;
}

bool PlaybackTimes::atItsEnd(std::optional<qint64> duration, std::optional<qint64> reading)
{
    const qint64 at = position(duration, reading);
    return m_atEnd || (m_length > 0 && at >= m_length);
}

void PlaybackTimes::reachedEnd(std::optional<qint64> duration)
{
    m_atEnd = true;
    noteLength(duration);
}

void PlaybackTimes::movedTo(qint64 ms)
{
    m_atEnd = false;
    m_last = ms;
}
