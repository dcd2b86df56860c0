#include "media/bytes/MidiRetime.h"

#include "media/bytes/ByteOrder.h"
#include "media/bytes/MidiTempoMap.h"
#include "media/bytes/MidiTrack.h"

#include <algorithm>
#include <cstring>

namespace midi {
namespace {

const char* const kNotMidi = "The file is not a MIDI file.";
const char* const kBadHeader = "The MIDI file's header is damaged.";
const char* const kUnknownFormat = "The MIDI file is of an unknown format.";
const char* const kMissingTracks = "The MIDI file has fewer tracks than its header says.";
const char* const kBadTrack = "A track of the MIDI file is damaged.";
const char* const kTooLong = "The MIDI song is too long to play.";
const char* const kTookTooLong = "Preparing the MIDI file took too long.";
const char* const kNotWritten = "The rewritten MIDI file could not be written.";

constexpr std::uint32_t kLongestDelta = 0x0FFFFFFF; // the largest variable-length number
constexpr std::uint64_t kUsPerTick = kFixedTempoUs / kFixedDivision;

struct Span {
    const std::uint8_t* bytes;
    std::size_t size;
};

struct Song {
    std::uint32_t format = 0;
    std::uint32_t trackCount = 0;
    Timebase base;
    std::vector<Span> tracks;
    TempoMap tempos;
    std::uint64_t lastTick = 0;
};

// Asks the caller whether to give up once in a few thousand events: often enough to stop
// within milliseconds, rarely enough to cost nothing.
class Budget {
public:
    explicit Budget(const GiveUp& giveUp) : m_giveUp(giveUp) {}
    bool spent()
    {
        if (m_spent || !m_giveUp || ++m_events % 4096 != 0)
            return m_spent;
        m_spent = m_giveUp();
        return m_spent;
    }

private:
    const GiveUp& m_giveUp;
    std::uint64_t m_events = 0;
    bool m_spent = false;
};

// Bytes on their way to the caller's writer in blocks; with no writer it only counts them,
// which gives a track chunk's length before the chunk is written.
class Output {
public:
    explicit Output(const ByteWriter* write) : m_write(write)
    {
        if (m_write)
            m_buffer.resize(kBlock);
    }
    void put(const std::uint8_t* bytes, std::size_t size)
    {
        m_count += size;
        if (!m_write || m_failed)
            return;
        if (m_used + size > kBlock)
            flush();
        if (size > kBlock) {
            m_failed = !(*m_write)(bytes, size);
            return;
        }
        std::memcpy(m_buffer.data() + m_used, bytes, size);
        m_used += size;
    }
    void putBe(std::uint32_t value, int bytes)
    {
        std::uint8_t out[4];
        for (int i = 0; i < bytes; ++i)
            out[i] = std::uint8_t(value >> (8 * (bytes - 1 - i)));
        put(out, std::size_t(bytes));
    }
    void putVarLength(std::uint32_t value)
    {
        std::uint8_t out[5];
        int n = 5;
        out[--n] = value & 0x7F;
        while (value >>= 7)
            out[--n] = std::uint8_t((value & 0x7F) | 0x80);
        put(out + n, std::size_t(5 - n));
    }
    bool flush()
    {
        if (m_write && !m_failed && m_used > 0)
            m_failed = !(*m_write)(m_buffer.data(), m_used);
        m_used = 0;
        return !m_failed;
    }
    std::uint64_t count() const { return m_count; }
    bool failed() const { return m_failed; }

private:
    static constexpr std::size_t kBlock = std::size_t{64} * 1024;
    const ByteWriter* m_write;
    std::vector<std::uint8_t> m_buffer;
    std::size_t m_used = 0;
    std::uint64_t m_count = 0;
    bool m_failed = false;
};

RetimeResult refused(const char* reason)
{
    return {Outcome::Refused, reason, -1};
}

// The header chunk; the division is checked once the format is known to need it.
const char* readHeader(const std::uint8_t* bytes, std::size_t size, Song& song, std::size_t& at)
{
    if (size < 4 || std::memcmp(bytes, "MThd", 4) != 0)
        return kNotMidi;
    if (size < 14)
        return kBadHeader;
    const std::uint32_t length = byteorder::bigEndian(bytes + 4, 4);
    if (length < 6 || length > size - 8)
        return kBadHeader;
    song.format = byteorder::bigEndian(bytes + 8, 2);
    song.trackCount = byteorder::bigEndian(bytes + 10, 2);
    at = 8 + std::size_t(length);
    if (song.format > 2)
        return kUnknownFormat;
    if (song.trackCount == 0 || !song.base.read(std::uint16_t(byteorder::bigEndian(bytes + 12, 2))))
        return kBadHeader;
    return nullptr;
}

// The track chunks, as many as the header says; chunks of other kinds are stepped over, as
// the standard says.
const char* findTracks(const std::uint8_t* bytes, std::size_t size, std::size_t at, Song& song)
{
    song.tracks.reserve(song.trackCount);
    while (song.tracks.size() < song.trackCount && size - at >= 8) {
        const std::uint32_t length = byteorder::bigEndian(bytes + at + 4, 4);
        if (length > size - at - 8)
            return kBadTrack;
        if (std::memcmp(bytes + at, "MTrk", 4) == 0)
            song.tracks.push_back({bytes + at + 8, length});
        at += 8 + std::size_t(length);
    }
    return song.tracks.size() == song.trackCount ? nullptr : kMissingTracks;
}

// The first pass over a track: every event must read, and its tempo events go to the map.
const char* scanTrack(const Span& track, Song& song, Budget& budget)
{
    TrackReader reader(track.bytes, track.size);
    TrackEvent event;
    TrackReader::Step step;
    while ((step = reader.next(event)) == TrackReader::Step::Event) {
        if (budget.spent())
            return kTookTooLong;
        if (event.tick > kLastTick)
            return kTooLong;
        if (event.isTempo() && event.tempoUs() > 0)
            song.tempos.add(event.tick, event.tempoUs());
        song.lastTick = std::max(song.lastTick, event.tick);
    }
    return step == TrackReader::Step::Finished ? nullptr : kBadTrack;
}

// A gap longer than one delta can say (7 hours at 100 µs a tick) is bridged by empty text
// events, so that no event moves.
void putDelta(Output& out, std::uint64_t delta)
{
    static const std::uint8_t kEmptyText[] = {kMeta, 0x01, 0x00};
    for (; delta > kLongestDelta; delta -= kLongestDelta) {
        out.putVarLength(kLongestDelta);
        out.put(kEmptyText, sizeof kEmptyText);
    }
    out.putVarLength(std::uint32_t(delta));
}

// A track's events at their new ticks, its tempo events left out; the first track begins
// with the one fixed tempo. Stops at once when the caller gives up or a write fails.
const char* putEvents(const Span& track, const Song& song, bool first, Output& out, Budget& budget)
{
    if (first) {
        static const std::uint8_t kTempoEvent[] = {0x00, kMeta, kTempo, 0x03};
        out.put(kTempoEvent, sizeof kTempoEvent);
        out.putBe(kFixedTempoUs, 3);
    }
    TempoClock clock(song.tempos, song.base);
    TrackReader reader(track.bytes, track.size);
    TrackEvent event;
    std::uint64_t last = 0; // the new tick of the last event written
    std::uint64_t now = 0;
    bool ended = false;
    while (reader.next(event) == TrackReader::Step::Event) {
        if (budget.spent())
            return kTookTooLong;
        if (out.failed())
            return kNotWritten;
        now = roundedUnits(clock.at(event.tick), clock.denominator(), kUsPerTick);
        if (event.isTempo())
            continue;
        putDelta(out, now - std::min(now, last));
        last = std::max(now, last);
        out.put(&event.status, 1);
        out.put(event.body, event.bodySize);
        ended = event.isEnd();
    }
    if (!ended) { // the added end marker keeps the track as long as it was
        static const std::uint8_t kEnd[] = {kMeta, kEndOfTrack, 0x00};
        putDelta(out, now - std::min(now, last));
        out.put(kEnd, sizeof kEnd);
    }
    return nullptr;
}

// A track chunk: its length, counted by a dry run, then its events.
const char* writeTrack(const Span& track, const Song& song, bool first, Output& out, Budget& budget)
{
    Output counter(nullptr);
    if (const char* why = putEvents(track, song, first, counter, budget))
        return why;
    if (counter.count() > 0xFFFFFFFFu)
        return kTooLong;
    static const std::uint8_t kId[] = {'M', 'T', 'r', 'k'};
    out.put(kId, sizeof kId);
    out.putBe(std::uint32_t(counter.count()), 4);
    return putEvents(track, song, first, out, budget);
}

const char* writeSong(const Song& song, const ByteWriter& write, Budget& budget)
{
    Output out(&write);
    static const std::uint8_t kHeader[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6};
    out.put(kHeader, sizeof kHeader);
    out.putBe(song.format, 2);
    out.putBe(song.trackCount, 2);
    out.putBe(kFixedDivision, 2);
    for (std::size_t i = 0; i < song.tracks.size(); ++i) {
        if (const char* why = writeTrack(song.tracks[i], song, i == 0, out, budget))
            return why;
        if (!out.flush())
            return kNotWritten;
    }
    return nullptr;
}

const char* scanSong(Song& song, Budget& budget)
{
    for (const Span& track : song.tracks)
        if (const char* why = scanTrack(track, song, budget))
            return why;
    song.tempos.finish();
    return nullptr;
}

std::int64_t lengthMs(const Song& song)
{
    TempoClock clock(song.tempos, song.base);
    return std::int64_t(roundedUnits(clock.at(song.lastTick), clock.denominator(), 1000));
}

} // namespace

RetimeResult retime(const std::uint8_t* bytes, std::size_t size, const ByteWriter& write,
                    const GiveUp& giveUp)
{
    Song song;
    std::size_t at = 0;
    if (const char* why = readHeader(bytes, size, song, at))
        return refused(why);
    if (song.format == 2) // independent songs, each with its own tempo: played as they are
        return {Outcome::NotNeeded, {}, -1};
    Budget budget(giveUp);
    if (const char* why = findTracks(bytes, size, at, song))
        return refused(why);
    if (const char* why = scanSong(song, budget))
        return refused(why);
    const std::int64_t length = lengthMs(song);
    if (!song.base.frames() && !song.tempos.changes())
        return {Outcome::NotNeeded, {}, length};
    if (length > kLongestSongMs)
        return refused(kTooLong);
    if (const char* why = writeSong(song, write, budget))
        return refused(why);
    return {Outcome::Rewritten, {}, length};
}

std::int64_t songLengthMs(const std::uint8_t* bytes, std::size_t size, const GiveUp& giveUp)
{
    Song song;
    std::size_t at = 0;
    if (readHeader(bytes, size, song, at) || song.format == 2)
        return -1;
    Budget budget(giveUp);
    if (findTracks(bytes, size, at, song) || scanSong(song, budget))
        return -1;
    return lengthMs(song);
}

bool chunkRunsPastEnd(const ReadAt& readAt, std::uint64_t size)
{
    std::uint8_t head[14];
    if (size < sizeof head || readAt(0, head, sizeof head) < sizeof head ||
        std::memcmp(head, "MThd", 4) != 0)
        return false; // too short to be read as a song at all: the header's own checks say so
    const std::uint32_t length = byteorder::bigEndian(head + 4, 4);
    if (length > size - 8)
        return true;
    const std::uint32_t tracks = byteorder::bigEndian(head + 10, 2);
    std::uint64_t at = 8 + std::uint64_t(length);
    for (std::uint32_t found = 0; found < tracks && size - at >= 8;) {
        std::uint8_t chunk[8];
        if (readAt(at, chunk, sizeof chunk) < sizeof chunk)
            return false;
        const std::uint32_t chunkLength = byteorder::bigEndian(chunk + 4, 4);
        if (chunkLength > size - at - 8)
            return true;
        if (std::memcmp(chunk, "MTrk", 4) == 0)
            ++found;
        at += 8 + std::uint64_t(chunkLength);
    }
    return false;
}

namespace {

// A length in variable form as GStreamer's MIDI parser reads it: four bytes at most. Nothing
// when it runs past the end or over four bytes (the parser ends the track there).
std::optional<std::uint32_t> parserLength(const std::vector<std::uint8_t>& track, std::size_t& at)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4 && at < track.size(); ++i) {
        const std::uint8_t b = track[at++];
        value = value << 7 | (b & 0x7F);
        if (!(b & 0x80))
            return value;
    }
    return std::nullopt;
}

bool trackHoldsSystemMessage(const std::vector<std::uint8_t>& track)
{
    std::size_t at = 0;
    std::uint8_t running = 0xFF; // the parser's own start: a data byte first reads as a meta
    if (!parserLength(track, at))
        return false;
    while (at < track.size()) {
        const std::uint8_t status = track[at];
        const std::uint8_t event = status & 0x80 ? status : running;
        if (event == 0xFF || event == 0xF0 || event == 0xF7) {
            at += event == 0xFF ? 2 : 1; // the status (and a meta event's type)
            const std::optional<std::uint32_t> length = parserLength(track, at);
            if (!length || *length > track.size() - std::min(at, track.size()))
                return false; // the parser reports this one itself
            at += *length;
        } else if (event >= 0xF0) {
            return true;
        } else {
            const std::size_t data = (event & 0xF0) == 0xC0 || (event & 0xF0) == 0xD0 ? 1 : 2;
            at += data + (status & 0x80 ? 1 : 0);
        }
        if (event < 0xF8)
            running = event;
        if (at >= track.size() || !parserLength(track, at))
            return false;
    }
    return false;
}

} // namespace

bool holdsSystemMessage(const ReadAt& readAt, std::uint64_t size)
{
    std::uint8_t head[14];
    if (size < sizeof head || readAt(0, head, sizeof head) < sizeof head ||
        std::memcmp(head, "MThd", 4) != 0)
        return false;
    const std::uint32_t tracks = byteorder::bigEndian(head + 10, 2);
    std::uint64_t at = 8 + std::uint64_t(byteorder::bigEndian(head + 4, 4));
    std::vector<std::uint8_t> track;
    for (std::uint32_t found = 0; found < tracks && at <= size && size - at >= 8;) {
        std::uint8_t chunk[8];
        if (readAt(at, chunk, sizeof chunk) < sizeof chunk)
            return false;
        const std::uint32_t chunkLength = byteorder::bigEndian(chunk + 4, 4);
        if (chunkLength > size - at - 8)
            return false; // chunkRunsPastEnd's case
        if (std::memcmp(chunk, "MTrk", 4) == 0 && chunkLength == 0) {
            ++found; // an empty track holds no event
        } else if (std::memcmp(chunk, "MTrk", 4) == 0) {
            ++found;
            track.resize(chunkLength);
            if (readAt(at + 8, track.data(), chunkLength) < chunkLength)
                return false;
            if (trackHoldsSystemMessage(track))
                return true;
        }
        at += 8 + std::uint64_t(chunkLength);
    }
    return false;
}

std::optional<std::vector<std::uint8_t>> retime(const std::uint8_t* bytes, std::size_t size)
{
    std::vector<std::uint8_t> out;
    const RetimeResult result = retime(bytes, size, [&out](const std::uint8_t* b, std::size_t n) {
        out.insert(out.end(), b, b + n);
        return true;
    });
    if (result.outcome != Outcome::Rewritten)
        return std::nullopt;
    return out;
}

} // namespace midi
