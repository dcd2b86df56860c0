// The rewriting of MIDI songs that the player's MIDI parser would mistime: tempo changes and
// frame time become one fixed tempo, every event keeps its time, and the rewriting says why it
// refused a file, stops when asked and gives the song's length.
#include "media/bytes/MidiRetime.h"

#include <QStringList>
#include <QTest>

#include <algorithm>
#include <cstring>

namespace {

QByteArray be(quint32 value, int bytes)
{
    QByteArray out;
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xFF));
    return out;
}

QByteArray midiHeader(int format, int tracks, int division)
{
    return "MThd" + be(6, 4) + be(quint32(format), 2) + be(quint32(tracks), 2) +
           be(quint32(division), 2);
}

QByteArray midiTrack(const QByteArray& events)
{
    return "MTrk" + be(quint32(events.size()), 4) + events;
}

QByteArray tempo(quint32 usPerQuarter)
{
    return QByteArray("\xFF\x51\x03", 3) + be(usPerQuarter, 3);
}

const QByteArray kEnd("\x00\xFF\x2F\x00", 4);

// Each track of a rewritten song as "time:status" words, the time in its 100 µs ticks.
QStringList midiEvents(const std::vector<std::uint8_t>& song)
{
    QStringList tracks;
    std::size_t at = 14;
    while (at + 8 <= song.size()) {
        const std::size_t end = at + 8 +
                                (std::size_t(song[at + 4]) << 24 | std::size_t(song[at + 5]) << 16 |
                                 std::size_t(song[at + 6]) << 8 | song[at + 7]);
        QStringList words;
        quint64 time = 0;
        for (at += 8; at < end;) {
            quint32 delta = 0;
            do
                delta = delta << 7 | (song[at] & 0x7F);
            while (song[at++] & 0x80);
            time += delta;
            const std::uint8_t status = song[at++];
            words << QStringLiteral("%1:%2").arg(time).arg(status, 2, 16, QLatin1Char('0'));
            std::size_t length = 0;
            if (status == 0xFF) {
                at++; // the meta type; its length is below 128 in these songs
                length = song[at++];
            } else if (status == 0xF0 || status == 0xF7) {
                length = song[at++]; // below 128 in these songs too
            } else {
                length = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
            }
            at += length;
        }
        tracks << words.join(QLatin1Char(' '));
    }
    return tracks;
}

const std::uint8_t* bytesOf(const QByteArray& bytes)
{
    return reinterpret_cast<const std::uint8_t*>(bytes.constData());
}

// Format 0 at 480 ticks a quarter: a note every quarter in running status, the tempo changing
// between 0.5 s and 0.25 s a quarter at every note.
QByteArray longSong(int quarters)
{
    QByteArray track;
    for (int q = 0; q < quarters; ++q) {
        track += QByteArray("\x00", 1) + tempo(q % 2 ? 250000 : 500000);
        track += QByteArray("\x00\x90\x3C\x40\x83\x60\x3C\x00", 8);
    }
    return midiHeader(0, 1, 480) + midiTrack(track + kEnd);
}

} // namespace

class TestMidiRetime : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Division 480: a quarter note is 480 ticks, 0.5 s at the starting 120 beats a minute.
    void midiRetime_data()
    {
        QTest::addColumn<QByteArray>("song");
        QTest::addColumn<QStringList>("tracks");                // empty: the song is left as it is
        const QByteArray notes = QByteArray("\x00\x90\x3C\x40"  // on at 0
                                            "\x83\x60\x3C\x00"  // running status, 480
                                            "\x83\x60\xC0\x05", // program change, 960
                                            12);
        QTest::newRow("type 0, faster half-way")
            << midiHeader(0, 1, 480) + midiTrack(notes + QByteArray("\x00", 1) + tempo(250000) +
                                                 QByteArray("\x83\x60\x80\x3C\x00", 5) + kEnd)
            << QStringList{"0:ff 0:90 5000:90 10000:c0 12500:80 12500:ff"};
        // A length of three written in two bytes (80 03) still makes a tempo event.
        QTest::newRow("tempo length in two bytes")
            << midiHeader(0, 1, 480) +
                   midiTrack(notes + QByteArray("\x00\xFF\x51\x80\x03\x03\xD0\x90", 8) +
                             QByteArray("\x83\x60\x80\x3C\x00", 5) + kEnd)
            << QStringList{"0:ff 0:90 5000:90 10000:c0 12500:80 12500:ff"};
        QTest::newRow("type 1, the conductor track times the others")
            << midiHeader(1, 2, 480) +
                   midiTrack(QByteArray("\x00", 1) + tempo(500000) + QByteArray("\x87\x40", 2) +
                             tempo(1000000) + kEnd) +
                   midiTrack(notes + QByteArray("\x87\x40\xF0\x02\x7E\xF7", 6) + kEnd)
            << QStringList{"0:ff 10000:ff", "0:90 5000:90 10000:c0 30000:f0 30000:ff"};
        QTest::newRow("first tempo after the start, no end marker")
            << midiHeader(0, 1, 480) +
                   midiTrack(QByteArray("\x00\x90\x3C\x40\x83\x60", 6) + tempo(1000000) +
                             QByteArray("\x83\x60\x80\x3C\x00", 5))
            << QStringList{"0:ff 0:90 15000:80 15000:ff"};
        QTest::newRow("one tempo at the start")
            << midiHeader(0, 1, 480) +
                   midiTrack(QByteArray("\x00", 1) + tempo(400000) + notes + kEnd)
            << QStringList();
        QTest::newRow("the same tempo again")
            << midiHeader(0, 1, 480) +
                   midiTrack(notes + QByteArray("\x00", 1) + tempo(500000) + kEnd)
            << QStringList();
        // Frame time: 25 frames of 40 ticks, a millisecond a tick; the tempo means nothing.
        QTest::newRow("frames and subframes")
            << midiHeader(0, 1, 0xE728) +
                   midiTrack(notes + QByteArray("\x00", 1) + tempo(250000) + kEnd)
            << QStringList{"0:ff 0:90 4800:90 9600:c0 9600:ff"};
        // 29 is 30 frames with drops: 29.97 frames a second, 480 ticks of 80 a frame 200.2 ms.
        QTest::newRow("frames with drops") << midiHeader(0, 1, 0xE350) + midiTrack(notes + kEnd)
                                           << QStringList{"0:ff 0:90 2002:90 4004:c0 4004:ff"};
        // The second track's tempo comes before the first track's: 0.5 s, then 0.25 s, then
        // 1 s a quarter.
        QTest::newRow("tempo events of two tracks out of order")
            << midiHeader(1, 2, 480) +
                   midiTrack(QByteArray("\x00", 1) + tempo(500000) + QByteArray("\x87\x40", 2) +
                             tempo(1000000) + kEnd) +
                   midiTrack(QByteArray("\x00\x90\x3C\x40\x83\x60", 6) + tempo(250000) +
                             QByteArray("\x00\x80\x3C\x00\x83\x60\x90\x3E\x40"
                                        "\x83\x60\x80\x3E\x00",
                                        14) +
                             kEnd)
            << QStringList{"0:ff 7500:ff", "0:90 5000:80 7500:90 17500:80 17500:ff"};
        // Eight hours at 24 frames of one tick: more 100 µs ticks than one delta can hold, so
        // an empty text event carries the first 268435455.
        QTest::newRow("a gap longer than one delta")
            << midiHeader(0, 1, 0xE801) +
                   midiTrack(QByteArray("\x00\x90\x3C\x40\xAA\x98\x00\x80\x3C\x00", 10) + kEnd)
            << QStringList{"0:ff 0:90 268435455:ff 288000000:80 288000000:ff"};
        const QByteArray cut = midiHeader(0, 1, 480) +
                               midiTrack(notes + QByteArray("\x00", 1) + tempo(250000) + kEnd);
        QTest::newRow("cut in its track") << cut.left(cut.size() - 6) << QStringList();
        QTest::newRow("data byte without a status")
            << midiHeader(0, 1, 480) + midiTrack(QByteArray("\x00\x3C\x40", 3) +
                                                 QByteArray("\x00", 1) + tempo(250000) + kEnd)
            << QStringList();
        QTest::newRow("fewer tracks than the header says")
            << midiHeader(1, 3, 480) +
                   midiTrack(notes + QByteArray("\x00", 1) + tempo(250000) + kEnd)
            << QStringList();
    }

    void midiRetime()
    {
        QFETCH(QByteArray, song);
        QFETCH(QStringList, tracks);
        const std::optional<std::vector<std::uint8_t>> out = midi::retime(
            reinterpret_cast<const std::uint8_t*>(song.constData()), std::size_t(song.size()));
        QCOMPARE(out.has_value(), !tracks.isEmpty());
        if (!out)
            return;
        const std::vector<std::uint8_t>& bytes = *out;
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(bytes.data()), 12),
                 midiHeader(song.at(9), int(tracks.size()), 0).left(12));
        QCOMPARE(int(bytes[12]) << 8 | bytes[13], int(midi::kFixedDivision));
        // The one tempo of the song stands first in its first track.
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(bytes.data()) + 23, 6),
                 tempo(midi::kFixedTempoUs));
        QCOMPARE(midiEvents(bytes), tracks);
    }

    void chunkPastTheEnd_data()
    {
        QTest::addColumn<QByteArray>("song");
        QTest::addColumn<bool>("pastTheEnd");
        const QByteArray notes("\x00\x90\x3C\x40\x83\x60\x3C\x00", 8);
        const QByteArray song = midiHeader(1, 2, 480) + midiTrack(notes + kEnd) +
                                midiTrack(notes + kEnd);
        // The second track's length, at its chunk's bytes 4 to 7.
        const qsizetype second = 14 + midiTrack(notes + kEnd).size() + 4;
        const auto withLength = [&](qsizetype at, quint32 length) {
            QByteArray changed = song;
            for (int i = 0; i < 4; ++i)
                changed[at + i] = char(length >> (24 - 8 * i));
            return changed;
        };
        const quint32 secondLength = quint32(notes.size() + kEnd.size());
        QTest::newRow("whole") << song << false;
        QTest::newRow("track one byte past the end")
            << withLength(second, secondLength + 1) << true;
        QTest::newRow("track length FFFFFFFE") << withLength(second, 0xFFFFFFFE) << true;
        QTest::newRow("track length FFFFFFFF") << withLength(second, 0xFFFFFFFF) << true;
        QTest::newRow("first track near 4 GiB") << withLength(18, 0xFFFFFFF0) << true;
        QTest::newRow("header near 4 GiB") << withLength(4, 0xFFFFFFFE) << true;
        QTest::newRow("cut short") << song.left(song.size() - 3) << true;
        // Cut where a chunk ends: fewer tracks than the header says, which the parser reads.
        QTest::newRow("cut at a chunk's end") << song.left(second - 4) << false;
        // Past the header's count of tracks the reading stops, whatever follows.
        QTest::newRow("junk after the tracks")
            << song + QByteArray("JUNK\xFF\xFF\xFF\xFF", 8) << false;
        QTest::newRow("other chunk past the end")
            << midiHeader(0, 1, 480) + QByteArray("XFIH\x7F\x00\x00\x00", 8) +
                   midiTrack(notes + kEnd)
            << true;
        QTest::newRow("not MIDI") << QByteArray("RIFF\xFF\xFF\xFF\xFFWAVEfmt ", 16) << false;
    }

    // Only the chunks' heads are read, through the caller's reads; the rewriting refuses every
    // song that runs past its end.
    void chunkPastTheEnd()
    {
        QFETCH(QByteArray, song);
        QFETCH(bool, pastTheEnd);
        qint64 read = 0;
        const auto readAt = [&](std::uint64_t offset, std::uint8_t* into, std::size_t bytes) {
            const qsizetype n = std::min(qsizetype(bytes), song.size() - qsizetype(offset));
            std::memcpy(into, song.constData() + offset, std::size_t(std::max(n, qsizetype(0))));
            read += n;
            return std::size_t(std::max(n, qsizetype(0)));
        };
        QCOMPARE(midi::chunkRunsPastEnd(readAt, std::uint64_t(song.size())), pastTheEnd);
        QVERIFY(read <= 14 + 8 * 3);
        if (pastTheEnd)
            QCOMPARE(int(midi::retime(bytesOf(song), std::size_t(song.size()), {}).outcome),
                     int(midi::Outcome::Refused));
    }

    // Songs found by changing a few bytes of a small song's events at random, each of which
    // GStreamer 1.22's MIDI parser spins on at 100 % of a core: a system status (F4, F5, F9, FA,
    // FD, FE) where an event begins, once the bytes before it are read as that parser reads
    // them. Beside them, damage the parser gets past or reports itself, which is left to it.
    void systemMessage_data()
    {
        QTest::addColumn<QByteArray>("song");
        QTest::addColumn<bool>("refused");
        const auto hex = [](const char* text) { return QByteArray::fromHex(text); };
        const auto one = [](const QByteArray& events) {
            return midiHeader(0, 1, 96) + midiTrack(events);
        };
        const QByteArray notes = hex("00903c646080 3c40 00903d646080 3d40 00903e646080 3e40");
        const QByteArray head = hex("00ff510307a120 00c000");
        QTest::newRow("whole") << one(head + notes + kEnd) << false;
        // The songs as found, events alone.
        QTest::newRow("FE for a tempo's FF")
            << one(hex("00fe510307a12000c00000903c6460803c4000903d6460803d4000903e64"
                       "60803e4000903f6460803f4000904064608040400090416460804d4000ff"
                       "2f00"))
            << true;
        QTest::newRow("F5 as a note's status, in the middle")
            << one(hex("00ff510307a12000c00000903c6460803c4000903d6460803d4000903e64"
                       "60f53e4000903f646080733fe00090406460804040009041646080414000"
                       "ff2f00"))
            << true;
        QTest::newRow("a delta of two bytes, then F9 by a note")
            << one(hex("00ff510307a120dc00c00000903c6460803c4000903d6460803d4000903e"
                       "6460803e4000903f6460f93f40009040646080404000904164608041dda6"
                       "00ff2f00"))
            << true;
        QTest::newRow("D0 for a note on, then F9")
            << one(hex("00ff510307a12000c00000d03c6460803c4000903d6460f93d4000903e64"
                       "60803e4000903f6460803f400090406460804040009041646080414000ff"
                       "2f00"))
            << true;
        QTest::newRow("F9 for the program change")
            << one(hex("00ff510307a12000f90000903c6460803c4000909f6460803d4024903e64"
                       "60803e4000903f6460803f400090406460804040009041646080434000ff"
                       "2f00"))
            << true;
        QTest::newRow("FD once a long delta has shifted the reading")
            << one(hex("00ff510307a12000c00000903c6460803c4000903d6460803d4000903e64"
                       "60803e4000903f6483803f4000904064608040fd009041646080414000ff"
                       "2f00"))
            << true;
        QTest::newRow("a delta of three bytes, then F4 for a note on")
            << one(hex("00ff510307a12000c000cd903c6460803c4000903d6460803d4000f43ea9"
                       "8e60803e4000903f6460803f400090406460804040009041646080414000"
                       "ff2f00"))
            << true;
        QTest::newRow("FA after a data byte above 7F")
            << one(hex("00ff510307a12000c00000903c644f803c4000903d6460803d4000903e64"
                       "60803e4000903f6460803f40001f4064608040fa00904164608041c700ff"
                       "2f00"))
            << true;
        QTest::newRow("FE for the tempo's FF, and B7 as a delta")
            << one(hex("00fe510307a12000c00000903c6460803c4000903d6460803d4000903e64"
                       "60803e4000243f6460803f400090406460804040b7904164604e414000ff"
                       "2f00"))
            << true;
        QTest::newRow("F5 by a note off, 98 a note on")
            << one(hex("00ff510307a12000c00000903c6460803c4000903d6460803d4000903e64"
                       "60f53e4000903f6460803f400090406460804040009841646080414000ff"
                       "2f00"))
            << true;
        QTest::newRow("F4 for the program change")
            << one(hex("00ff510307a12000f40000903c6460803c4000903d6460803d4000903e64"
                       "60803e4000903f6460d3803f400090406460804040009041646080814000"
                       "ff2f00"))
            << true;
        const QByteArray whole = hex("00903c6460803c40") + kEnd;
        const QByteArray stray = hex("00903c6460f83c40") + kEnd;
        QTest::newRow("F8 in the second track")
            << midiHeader(1, 2, 96) + midiTrack(whole) + midiTrack(stray) << true;
        // A system status inside the data of a meta event or a SysEx message is no event.
        QTest::newRow("FA inside a meta event")
            << one(head + hex("00ff0102fafa") + notes + kEnd) << false;
        QTest::newRow("F4 inside a SysEx")
            << one(head + hex("00f003f4f5f7") + notes + kEnd) << false;
        QTest::newRow("F7 escape, then a data byte on SysEx's running status")
            << one(head + hex("00f702f9f9 00 01 7f") + notes + kEnd) << false;
        // A meta event longer than the track: the parser's own error, then the song's.
        QTest::newRow("meta event past the end, then F9")
            << one(head + notes + hex("00ff0140f9")) << false;
        // A track that ends in a delta of hours: the parser plays hours of silence, on the
        // clock, which is no loop.
        QTest::newRow("delta at the end") << one(head + notes + hex("a3ffa600")) << false;
        // Past the header's count of tracks the parser reads nothing.
        QTest::newRow("F8 beyond the header's tracks")
            << midiHeader(0, 1, 96) + midiTrack(whole) + midiTrack(stray) << false;
    }

    void systemMessage()
    {
        QFETCH(QByteArray, song);
        QFETCH(bool, refused);
        const auto readAt = [&](std::uint64_t offset, std::uint8_t* into, std::size_t bytes) {
            const qsizetype n = std::min(qsizetype(bytes), song.size() - qsizetype(offset));
            std::memcpy(into, song.constData() + offset, std::size_t(std::max(n, qsizetype(0))));
            return std::size_t(std::max(n, qsizetype(0)));
        };
        QVERIFY(!midi::chunkRunsPastEnd(readAt, std::uint64_t(song.size())));
        QCOMPARE(midi::holdsSystemMessage(readAt, std::uint64_t(song.size())), refused);
    }

    void midiOutcome_data()
    {
        QTest::addColumn<QByteArray>("song");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<qint64>("lengthMs");
        const int rewritten = int(midi::Outcome::Rewritten);
        const int notNeeded = int(midi::Outcome::NotNeeded);
        const int refused = int(midi::Outcome::Refused);
        const QByteArray notes("\x00\x90\x3C\x40\x83\x60\x3C\x00\x83\x60\xC0\x05", 12); // to 960
        const QByteArray changing = notes + QByteArray("\x00", 1) + tempo(250000) +
                                    QByteArray("\x83\x60\x80\x3C\x00", 5) + kEnd;
        QTest::newRow("tempo change") << midiHeader(0, 1, 480) + midiTrack(changing) << rewritten
                                      << QString() << qint64(1250);
        // The length counts every track, the longest last: the conductor's end is at 0.
        QTest::newRow("type 1, steady")
            << midiHeader(1, 2, 480) + midiTrack(QByteArray("\x00", 1) + tempo(500000) + kEnd) +
                   midiTrack(notes + kEnd)
            << notNeeded << QString() << qint64(1000);
        QTest::newRow("frame time") << midiHeader(0, 1, 0xE728) + midiTrack(notes + kEnd)
                                    << rewritten << QString() << qint64(960);
        QTest::newRow("separate songs")
            << midiHeader(2, 1, 480) + midiTrack(changing) << notNeeded << QString() << qint64(-1);
        QTest::newRow("no MIDI") << QByteArray("RIFF\x10\x00\x00\x00WAVE", 12) << refused
                                 << QStringLiteral("The file is not a MIDI file.") << qint64(-1);
        QTest::newRow("no ticks a frame")
            << midiHeader(0, 1, 0xE700) + midiTrack(notes + kEnd) << refused
            << QStringLiteral("The MIDI file's header is damaged.") << qint64(-1);
        QTest::newRow("format 3") << midiHeader(3, 1, 480) + midiTrack(changing) << refused
                                  << QStringLiteral("The MIDI file is of an unknown format.")
                                  << qint64(-1);
        const QByteArray whole = midiHeader(0, 1, 480) + midiTrack(changing);
        QTest::newRow("cut") << whole.left(whole.size() - 6) << refused
                             << QStringLiteral("A track of the MIDI file is damaged.")
                             << qint64(-1);
        QTest::newRow("data byte first")
            << midiHeader(0, 1, 480) + midiTrack(QByteArray("\x00\x3C\x40", 3) + kEnd) << refused
            << QStringLiteral("A track of the MIDI file is damaged.") << qint64(-1);
        QTest::newRow("tracks missing")
            << midiHeader(1, 2, 480) + midiTrack(changing) << refused
            << QStringLiteral("The MIDI file has fewer tracks than its header says.") << qint64(-1);
        // One tick of 16.8 s, then 6000 ticks: more than a day.
        QTest::newRow("longer than a day")
            << midiHeader(0, 1, 1) +
                   midiTrack(QByteArray("\x00", 1) + tempo(0xFFFFFF) + QByteArray("\x01", 1) +
                             tempo(0xFFFFFE) + QByteArray("\xAE\x70\x90\x3C\x40", 5) + kEnd)
            << refused << QStringLiteral("The MIDI song is too long to play.") << qint64(-1);
    }

    // Nothing is written unless the song is rewritten.
    void midiOutcome()
    {
        QFETCH(QByteArray, song);
        QFETCH(int, outcome);
        QFETCH(QString, reason);
        QFETCH(qint64, lengthMs);
        qsizetype written = 0;
        const midi::RetimeResult result = midi::retime(bytesOf(song), std::size_t(song.size()),
                                                       [&](const std::uint8_t*, std::size_t size) {
                                                           written += qsizetype(size);
                                                           return true;
                                                       });
        QCOMPARE(int(result.outcome), outcome);
        QCOMPARE(QString::fromStdString(result.reason), reason);
        QCOMPARE(qint64(result.lengthMs), lengthMs);
        QCOMPARE(written > 0, outcome == int(midi::Outcome::Rewritten));
    }

    // A long song goes out in blocks, the same bytes as at once; written again it needs no
    // rewriting and lasts as long.
    void longSongStreams()
    {
        const QByteArray song = longSong(20000);
        QByteArray streamed;
        int blocks = 0;
        const midi::RetimeResult result = midi::retime(
            bytesOf(song), std::size_t(song.size()), [&](const std::uint8_t* bytes, std::size_t n) {
                streamed.append(reinterpret_cast<const char*>(bytes), qsizetype(n));
                ++blocks;
                return true;
            });
        QCOMPARE(result.outcome, midi::Outcome::Rewritten);
        QCOMPARE(result.lengthMs, qint64(10000 * (500 + 250))); // alternate quarters
        QVERIFY2(blocks > 1, qPrintable(QString::number(blocks)));
        const auto whole = midi::retime(bytesOf(song), std::size_t(song.size()));
        QVERIFY(whole);
        QCOMPARE(streamed, QByteArray(reinterpret_cast<const char*>(whole->data()),
                                      qsizetype(whole->size())));
        const midi::RetimeResult again = midi::retime(
            bytesOf(streamed), std::size_t(streamed.size()),
            [](const std::uint8_t*, std::size_t) { return true; });
        QCOMPARE(again.outcome, midi::Outcome::NotNeeded);
        QCOMPARE(again.lengthMs, result.lengthMs);
    }

    void midiStops_data()
    {
        QTest::addColumn<int>("giveUpAt"); // the ask that says "give up"; 0: never
        QTest::addColumn<int>("failAt");   // the write that fails; 0: none
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("wroteBefore"); // blocks went out before it stopped
        const QString tooLong = QStringLiteral("Preparing the MIDI file took too long.");
        QTest::newRow("given up while reading") << 1 << 0 << tooLong << false;
        QTest::newRow("given up while writing") << 40 << 0 << tooLong << true;
        QTest::newRow("full disk")
            << 0 << 2 << QStringLiteral("The rewritten MIDI file could not be written.") << true;
    }

    // Each stop ends the rewriting at once: no ask and no write after it.
    void midiStops()
    {
        QFETCH(int, giveUpAt);
        QFETCH(int, failAt);
        QFETCH(QString, reason);
        QFETCH(bool, wroteBefore);
        const QByteArray song = longSong(20000);
        int asks = 0, writes = 0, asksAfterStop = 0, writesAfterStop = 0;
        bool stopped = false;
        const midi::RetimeResult result = midi::retime(
            bytesOf(song), std::size_t(song.size()),
            [&](const std::uint8_t*, std::size_t) {
                writesAfterStop += stopped ? 1 : 0;
                stopped = stopped || ++writes == failAt;
                return writes != failAt;
            },
            [&] {
                asksAfterStop += stopped ? 1 : 0;
                stopped = stopped || ++asks == giveUpAt;
                return asks == giveUpAt;
            });
        QCOMPARE(result.outcome, midi::Outcome::Refused);
        QCOMPARE(QString::fromStdString(result.reason), reason);
        QCOMPARE(writes > 0, wroteBefore);
        QCOMPARE(asksAfterStop, 0);
        QCOMPARE(writesAfterStop, 0);
    }
};

QTEST_MAIN(TestMidiRetime)
#include "tst_midiretime.moc"
