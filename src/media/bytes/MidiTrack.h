// Reads the events of one MIDI track chunk in place: each event is a range of the file's own
// bytes, so nothing is copied and nothing is kept once the next event is read. Running status
// (a status byte given once for a run of events) is resolved: every event names its status.
#pragma once

#include <cstddef>
#include <cstdint>

namespace midi {

constexpr std::uint8_t kMeta = 0xFF;
constexpr std::uint8_t kTempo = 0x51;
constexpr std::uint8_t kEndOfTrack = 0x2F;

struct TrackEvent {
    std::uint64_t tick = 0; // from the track's start, in the file's own ticks
    std::uint8_t status = 0;
    // The bytes after the status byte: a meta event's type, length and data; a SysEx
    // message's length and data; a channel message's data bytes.
    const std::uint8_t* body = nullptr;
    std::size_t bodySize = 0;

    std::uint32_t metaLength = 0; // a meta event's data bytes, at the end of its body

    bool isMeta(std::uint8_t type) const { return status == kMeta && body[0] == type; }
    bool isTempo() const { return isMeta(kTempo) && metaLength == 3; }
    bool isEnd() const { return isMeta(kEndOfTrack); }
    std::uint32_t tempoUs() const;
};

class TrackReader {
public:
    enum class Step { Event, Finished, Damaged };

    TrackReader(const std::uint8_t* body, std::size_t size) : m_at(body), m_end(body + size) {}
    // The next event; Finished after the end marker or at the chunk's end (a track without
    // its end marker is taken as it is); Damaged when the bytes are no MIDI events.
    Step next(TrackEvent& event);

private:
    bool varLength(std::uint32_t& out);
    // A length in variable form and that many bytes after it.
    bool skipLength(std::uint32_t& length);
    Step meta(TrackEvent& event);
    Step channel(TrackEvent& event);
    std::size_t left() const { return std::size_t(m_end - m_at); }

    const std::uint8_t* m_at;
    const std::uint8_t* m_end;
    std::uint64_t m_tick = 0;
    std::uint8_t m_running = 0;
    bool m_finished = false;
};

} // namespace midi
