/*
 * Rewrites a MIDI file whose tempo changes partway so that one fixed tempo gives the same
 * real-time playback. retime checks the header, then has readTrack turn each track chunk into
 * events at absolute ticks while the tempo events of all tracks gather in one list. TempoMap turns
 * that list into a function from tick to microseconds, and writeTrack uses it to place each event
 * on the new, even tick grid. All tracks must be read before the first is written, since a tempo
 * change in one track moves the events of the others. Files that are malformed, of an unsupported
 * kind or without a later tempo change yield nullopt.
 */
#include "MidiRetime.h"

#include <algorithm>
#include <cstring>

namespace midi {
namespace {

constexpr std::size_t kMaxEvents = 4'000'000; // far beyond any song; bounds the memory used
constexpr std::uint8_t kMeta = 0xFF;
constexpr std::uint8_t kTempo = 0x51;
constexpr std::uint8_t kEndOfTrack = 0x2F;
constexpr std::uint32_t kDefaultTempoUs = 500000; // 120 beats a minute, until a tempo event

struct Event {
    std::uint64_t tick; // absolute, in the file's own ticks
    std::vector<std::uint8_t> bytes; // with its status byte, never running status
};

struct TempoChange {
    std::uint64_t tick;
    std::uint32_t usPerQuarter;
};

// A bounds-checked cursor over bytes it does not own, so the buffer must outlive it. skip and be
// consume nothing when too few bytes are left; varLength may already have moved on when it fails,
// so its callers give up on the file.
class Reader {
public:
    Reader(const std::uint8_t* bytes, std::size_t size) : m_at(bytes), m_end(bytes + size) {}

    std::size_t left() const { return std::size_t(m_end - m_at); }
    bool done() const { return m_at >= m_end; }
    const std::uint8_t* at() const { return m_at; }

    bool byte(std::uint8_t& out)
    {
        if (done())
            return false;
        out = *m_at++;
        return true;
    }
    bool peek(std::uint8_t& out) const
    {
        if (done())
            return false;
        out = *m_at;
        return true;
    }
    bool skip(std::size_t n)
    {
        if (left() < n)
            return false;
        m_at += n;
        return true;
    }
    bool be(int n, std::uint32_t& out)
    {
        if (left() < std::size_t(n))
            return false;
        out = 0;
        for (int i = 0; i < n; ++i)
            out = out << 8 | *m_at++;
        return true;
    }
    // A variable-length number: seven bits a byte, at most four bytes.
    bool varLength(std::uint32_t& out)
    {
        // The top bit of a byte means another one follows: 0x81 0x48 gives 1 << 7 | 0x48, which is
        // 200. A fourth byte that still has the bit set is refused, so no result exceeds
        // 0x0FFFFFFF.
        out = 0;
        for (int i = 0; i < 4; ++i) {
            std::uint8_t b = 0;
            if (!byte(b))
                return false;
            out = out << 7 | (b & 0x7F);
            if (!(b & 0x80))
                return true;
        }
        return false;
    }

private:
    const std::uint8_t* m_at;
    const std::uint8_t* m_end;
};

// Only for channel messages, status 0x80 to 0xEF: program change and channel pressure carry one
// data byte, the rest two.
int dataBytes(std::uint8_t status)
{
    const std::uint8_t kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

// One track's events, each written out with its own status byte.
bool readTrack(Reader track, std::vector<Event>& events, std::vector<TempoChange>& tempos,
               std::size_t& total)
{
    std::uint64_t tick = 0;
    std::uint8_t running = 0;
    while (!track.done()) {
        std::uint32_t delta = 0;
        // total runs on across the tracks, so the limit holds for the whole file and not for each
        // track.
        if (!track.varLength(delta) || ++total > kMaxEvents)
            return false;
        tick += delta;
        std::uint8_t status = 0;
        if (!track.peek(status))
            return false;
        if (status & 0x80)
            track.skip(1);
        else if (running)
            status = running; // running status: the data byte stays for below
        else
            return false;
        Event event{tick, {status}};
        // Meta events must be handled before the check for 0xF0 and above, which would refuse
        // 0xFF.
        if (status == kMeta) {
            std::uint8_t type = 0;
            std::uint32_t length = 0;
            const std::uint8_t* start = track.at();
            if (!track.byte(type) || !track.varLength(length) || !track.skip(length))
                return false;
            // Type, length bytes and payload are copied as they stand, so the event needs no
            // encoding when written.
            event.bytes.insert(event.bytes.end(), start, track.at());
            if (type == kTempo && length == 3) {
                // The cursor is just past the payload, so its three bytes lie right behind it,
                // high byte first: 07 A1 20 is 500000 microseconds a quarter note.
                const std::uint8_t* value = track.at() - 3;
                tempos.push_back({tick, std::uint32_t(value[0]) << 16 |
                                            std::uint32_t(value[1]) << 8 | value[2]});
            }
            events.push_back(std::move(event));
            if (type == kEndOfTrack)
                return true;
            continue;
        }
        if (status == 0xF0 || status == 0xF7) {
            std::uint32_t length = 0;
            const std::uint8_t* start = track.at();
            if (!track.varLength(length) || !track.skip(length))
                return false;
            event.bytes.insert(event.bytes.end(), start, track.at());
            // System exclusive data ends running status, so a data byte straight after it is
            // refused.
            running = 0;
            events.push_back(std::move(event));
            continue;
        }
        if (status >= 0xF0) // system common and real-time messages have no place in a file
            return false;
        running = status;
        for (int i = 0; i < dataBytes(status); ++i) {
            std::uint8_t data = 0;
            if (!track.byte(data) || (data & 0x80))
                return false;
            event.bytes.push_back(data);
        }
        events.push_back(std::move(event));
    }
    return true; // a track without its end marker: one is added when written
}

// Real time of every tick, from the tempo changes in force.
class TempoMap {
public:
    TempoMap(std::vector<TempoChange> changes, std::uint32_t division) : m_division(division)
    {
        // Tracks were read one after another, so the ticks are not in order yet. The stable sort
        // keeps reading order among changes at one tick, and the last of them wins in
        // microseconds().
        std::stable_sort(changes.begin(), changes.end(),
                         [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
        std::uint64_t tick = 0;
        long double us = 0;
        std::uint32_t tempo = kDefaultTempoUs;
        for (const TempoChange& change : changes) {
            // A tempo set at tick 0 does not count, nor does one that repeats the tempo in force.
            m_changes = m_changes || (change.tick > 0 && change.usPerQuarter != tempo);
            // Adds the stretch since the previous change at the tempo that held during it, so
            // tempo may only be replaced afterwards. With division 480, a change at tick 960 after
            // the default tempo lies at 960 * 500000 / 480 = 1000000 us.
            us += (long double)(change.tick - tick) * tempo / m_division;
            tick = change.tick;
            tempo = change.usPerQuarter;
            m_points.push_back({tick, us, tempo});
        }
    }

    // True when the tempo in force changes after the start.
    bool changes() const { return m_changes; }

    long double microseconds(std::uint64_t tick) const
    {
        auto after = std::upper_bound(m_points.begin(), m_points.end(), tick,
                                      [](std::uint64_t t, const Point& p) { return t < p.tick; });
        // No change at or before this tick, so the default tempo has held from the start.
        if (after == m_points.begin())
            return (long double)tick * kDefaultTempoUs / m_division;
        const Point& p = *(after - 1);
        return p.us + (long double)(tick - p.tick) * p.tempo / m_division;
    }

private:
    // A tempo change with the real time at which it falls; tempo holds from tick until the next
    // point.
    struct Point {
        std::uint64_t tick;
        long double us;
        std::uint32_t tempo;
    };
    // Ticks per quarter note and a divisor, so never 0; retime turns such files away first.
    std::uint32_t m_division;
    std::vector<Point> m_points;
    bool m_changes = false;
};

void putBe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(std::uint8_t(value >> (8 * i)));
}

void putVarLength(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    // A 32-bit value needs up to five groups of seven bits. They are gathered lowest first and
    // written in reverse, with the top bit on all but the last: 200 becomes 0x81 0x48. The do loop
    // makes 0 come out as one byte.
    std::uint8_t groups[5];
    int n = 0;
    do {
        groups[n++] = value & 0x7F;
        value >>= 7;
    } while (value > 0);
    while (n-- > 0)
        out.push_back(std::uint8_t(groups[n] | (n > 0 ? 0x80 : 0)));
}

bool isTempo(const Event& e)
{
    return e.bytes.size() >= 2 && e.bytes[0] == kMeta && e.bytes[1] == kTempo;
}

bool isEnd(const Event& e)
{
    return e.bytes.size() >= 2 && e.bytes[0] == kMeta && e.bytes[1] == kEndOfTrack;
}

void writeTrack(std::vector<std::uint8_t>& out, const std::vector<Event>& events,
                const TempoMap& map, bool first)
{
    std::vector<std::uint8_t> body;
    if (first) { // the one tempo of the rewritten file
        body.insert(body.end(), {0x00, kMeta, kTempo, 0x03});
        putBe(body, kFixedTempoUs, 3);
    }
    const long double usPerTick = (long double)kFixedTempoUs / kFixedDivision;
    std::uint64_t last = 0;
    bool ended = false;
    for (const Event& e : events) {
        // The old tempo events would override the fixed tempo. No time is lost with them, because
        // the next delta counts from the last event written.
        if (isTempo(e))
            continue;
        // Rounds the absolute time rather than the delta, so rounding errors do not add up along
        // the track.
        const auto now = std::uint64_t(map.microseconds(e.tick) / usPerTick + 0.5L);
        // The inner min keeps the unsigned subtraction from wrapping below 0; the outer one holds
        // the delta to what four variable-length bytes can carry. As last advances by the delta
        // written, any time cut off here passes to the next event.
        const std::uint64_t delta = std::min<std::uint64_t>(now - std::min(now, last), 0x0FFFFFFF);
        last += delta;
        putVarLength(body, std::uint32_t(delta));
        body.insert(body.end(), e.bytes.begin(), e.bytes.end());
        if (isEnd(e)) {
            ended = true;
            break;
        }
    }
    if (!ended)
        body.insert(body.end(), {0x00, kMeta, kEndOfTrack, 0x00});
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    // The chunk's length precedes its data, which is why the track is first built in body.
    putBe(out, std::uint32_t(body.size()), 4);
    out.insert(out.end(), body.begin(), body.end());
}

} // namespace

std::optional<std::vector<std::uint8_t>> retime(const std::uint8_t* bytes, std::size_t size)
{
    Reader file(bytes, size);
    std::uint32_t headerLength = 0, format = 0, tracks = 0, division = 0;
    // The order matters: the size test guards memcmp, and the test for at least 6 keeps
    // headerLength - 6 from wrapping. A longer header is accepted and its extra bytes are stepped
    // over.
    if (size < 14 || std::memcmp(bytes, "MThd", 4) != 0 || !file.skip(4) ||
        !file.be(4, headerLength) || headerLength < 6 || !file.be(2, format) ||
        !file.be(2, tracks) || !file.be(2, division) || !file.skip(headerLength - 6))
        return std::nullopt;
    // Time in frames and subframes has no tempo to change; a file of independent songs (2)
    // is left as it is.
    if (format > 1 || tracks == 0 || division == 0 || (division & 0x8000))
        return std::nullopt;
    std::vector<std::vector<Event>> events;
    std::vector<TempoChange> tempos;
    std::size_t total = 0;
    // With eight bytes left, the chunk's name and length can be read without checking. Bytes after
    // the last announced track are ignored.
    while (events.size() < tracks && file.left() >= 8) {
        const bool isTrack = std::memcmp(file.at(), "MTrk", 4) == 0;
        std::uint32_t length = 0;
        file.skip(4);
        file.be(4, length);
        const std::uint8_t* body = file.at();
        if (!file.skip(length))
            return std::nullopt;
        if (!isTrack)
            continue; // chunks of other kinds are stepped over, as the standard says
        events.emplace_back();
        if (!readTrack(Reader(body, length), events.back(), tempos, total))
            return std::nullopt;
    }
    if (events.size() != tracks)
        return std::nullopt;
    const TempoMap map(std::move(tempos), division);
    // One tempo throughout needs no rewriting.
    if (!map.changes())
        return std::nullopt;
    std::vector<std::uint8_t> out{'M', 'T', 'h', 'd', 0, 0, 0, 6};
    putBe(out, format, 2);
    putBe(out, tracks, 2);
    putBe(out, kFixedDivision, 2);
    // Only the first track gets the tempo event; in formats 0 and 1 it governs all tracks.
    for (std::size_t i = 0; i < events.size(); ++i)
        writeTrack(out, events[i], map, i == 0);
    return out;
}

} // namespace midi
