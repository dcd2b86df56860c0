#include "MidiSongs.h"

#include "FormatCorpus.h"

#include <QList>
#include <QtEndian>

namespace midi {

namespace {

constexpr int kTicksPerQuarter = 96;
constexpr int kNotes = 8;
constexpr int kSlowQuarterUs = 500000; // 120 beats a minute
constexpr int kFastQuarterUs = 250000; // 240

void appendBigEndian(QByteArray& bytes, quint32 value, int count)
{
    for (int i = count - 1; i >= 0; --i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
}

void tempo(QByteArray& track, quint32 delta, int quarterUs)
{
    corpus::appendVarLength(track, delta);
    track.append("\xFF\x51\x03", 3);
    appendBigEndian(track, quint32(quarterUs), 3);
}

// F0, length, then the General MIDI "system on" message.
void gmReset(QByteArray& track)
{
    track.append("\x00\xF0\x05\x7E\x7F\x09\x01\xF7", 8);
}

// A note on the channel for every quarter; after the first event the status byte is left
// out (running status) and a note ends with note-on at velocity 0.
void notes(QByteArray& track, int channel, const QList<int>& pitches, int ticks = kTicksPerQuarter)
{
    track.append('\x00');
    track.append(char(0x90 | channel));
    bool first = true;
    for (const int pitch : pitches) {
        if (!first)
            track.append('\x00');
        track.append(char(pitch)).append('\x60');
        corpus::appendVarLength(track, quint32(ticks));
        track.append(char(pitch)).append('\x00');
        first = false;
    }
}

QByteArray chunk(const char* id, const QByteArray& body)
{
    QByteArray bytes(id);
    appendBigEndian(bytes, quint32(body.size()), 4);
    return bytes + body;
}

QByteArray endOfTrack(QByteArray track)
{
    return chunk("MTrk", track.append("\x00\xFF\x2F\x00", 4));
}

QByteArray header(int format, int tracks, quint32 division = kTicksPerQuarter)
{
    QByteArray body;
    appendBigEndian(body, quint32(format), 2);
    appendBigEndian(body, quint32(tracks), 2);
    appendBigEndian(body, division, 2);
    return chunk("MThd", body);
}

QList<int> melody()
{
    return {60, 62, 64, 65, 67, 69, 71, 72};
}

} // namespace

QByteArray typeZeroSong()
{
    // The tempo change falls between two notes: the melody runs in two halves.
    QByteArray track;
    gmReset(track);
    track.append("\x00\xC0\x00", 3); // acoustic grand piano
    tempo(track, 0, kSlowQuarterUs);
    const QList<int> all = melody();
    notes(track, 0, all.mid(0, kNotes / 2));
    tempo(track, 0, kFastQuarterUs);
    notes(track, 0, all.mid(kNotes / 2));
    return header(0, 1) + endOfTrack(track);
}

QByteArray typeOneSong(bool tempoChange)
{
    QByteArray conductor;
    tempo(conductor, 0, kSlowQuarterUs);
    if (tempoChange)
        tempo(conductor, kTicksPerQuarter * kNotes / 2, kFastQuarterUs);
    QByteArray lead;
    gmReset(lead);
    lead.append("\x00\xC0\x00", 3);
    notes(lead, 0, melody());
    QByteArray bass("\x00\xC1\x20", 3); // acoustic bass on channel 2
    QList<int> low;
    for (const int pitch : melody())
        low.append(pitch - 24);
    notes(bass, 1, low);
    return header(1, 3) + endOfTrack(conductor) + endOfTrack(lead) + endOfTrack(bass);
}

QByteArray frameTimeSong(int framesPerSecond, int ticksPerFrame, int noteTicks)
{
    QByteArray track;
    gmReset(track);
    track.append("\x00\xC0\x00", 3);
    tempo(track, 0, kFastQuarterUs); // means nothing in frame time
    notes(track, 0, melody(), noteTicks);
    const quint32 division = quint32(256 - framesPerSecond) << 8 | quint32(ticksPerFrame);
    return header(0, 1, division) + endOfTrack(track);
}

} // namespace midi
