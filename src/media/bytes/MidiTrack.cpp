/*
 * Splits one track's bytes into events, one for each call of next, with ticks summed from the
 * deltas. Each event points into the track's own bytes, so those must outlive it. The body keeps
 * its length bytes, and a meta event's type, so that a caller can copy it out unchanged after the
 * status.
 */
#include "media/bytes/MidiTrack.h"

#include "media/bytes/ByteOrder.h"

namespace midi {
namespace {

int dataBytes(std::uint8_t status)
{
    const std::uint8_t kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

} // namespace

std::uint32_t TrackEvent::tempoUs() const
{
    // Counts back from the body's end, so call it only on a tempo event: data 07 A1 20 gives
    // 500000.
    const std::uint8_t* data = body + bodySize - 3;
    return byteorder::bigEndian(data, 3);
}

// Seven bits a byte, at most four bytes.
bool TrackReader::varLength(std::uint32_t& out)
{
    out = 0;
    // 81 48 gives 1 << 7 | 0x48 = 200; a fourth byte with its top bit set fails.
    for (int i = 0; i < 4 && m_at < m_end; ++i) {
        const std::uint8_t b = *m_at++;
        out = out << 7 | (b & 0x7F);
        if (!(b & 0x80))
            return true;
    }
    return false;
}

bool TrackReader::skipLength(std::uint32_t& length)
{
    if (!varLength(length) || left() < length)
        return false;
    m_at += length;
    return true;
}

TrackReader::Step TrackReader::next(TrackEvent& event)
{
    // A track that ends without an end marker finishes too, and is not damaged.
    if (m_finished || m_at >= m_end)
        return Step::Finished;
    std::uint32_t delta = 0;
    if (!varLength(delta) || m_at >= m_end)
        return Step::Damaged;
    m_tick += delta;
    event.tick = m_tick;
    event.status = *m_at;
    if (event.status & 0x80)
        ++m_at;
    else if (m_running)
        event.status = m_running; // running status: the byte read is the first data byte
    else
        return Step::Damaged;
    event.body = m_at;
    if (event.status == kMeta)
        return meta(event);
    if (event.status == 0xF0 || event.status == 0xF7) {
        // After SysEx a data byte cannot open an event; meta events leave the running status
        // standing.
        m_running = 0;
        std::uint32_t length = 0;
        if (!skipLength(length))
            return Step::Damaged;
        event.bodySize = std::size_t(m_at - event.body);
        return Step::Event;
    }
    return channel(event);
}

TrackReader::Step TrackReader::meta(TrackEvent& event)
{
    if (m_at >= m_end)
        return Step::Damaged;
    ++m_at; // the type
    if (!skipLength(event.metaLength))
        return Step::Damaged;
    event.bodySize = std::size_t(m_at - event.body);
    // Bytes behind the end marker are never read.
    m_finished = event.isEnd();
    return Step::Event;
}

TrackReader::Step TrackReader::channel(TrackEvent& event)
{
    if (event.status >= 0xF0) // system common and real-time messages have no place in a file
        return Step::Damaged;
    m_running = event.status;
    const int count = dataBytes(event.status);
    for (int i = 0; i < count; ++i) {
        // A status byte among the data means the message was cut short.
        if (m_at >= m_end || (*m_at & 0x80))
            return Step::Damaged;
        ++m_at;
    }
    event.bodySize = std::size_t(count);
    return Step::Event;
}

} // namespace midi
