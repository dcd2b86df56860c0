// The player's own readers of file bytes: the WAVE header reader on headers as writers of every
// kind leave them, the MP3 length walk, which must stay bounded on a long file and must not
// fall over when the file changes while it reads, and the rewriting of MIDI songs whose tempo
// changes.
#include "MediaFixtures.h"
#include "media/MidiRetime.h"
#include "media/MpegAudioLength.h"
#include "media/WavHeader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <atomic>
#include <thread>

namespace {

// Least significant byte first, as RIFF stores its numbers: le(5512, 4) gives 88 15 00 00 in hex.
// A size of 1 to 4 is expected, since a shift by 32 bits or more is undefined for quint32.
QByteArray le(quint32 value, int bytes)
{
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
    return out;
}

// The size field counts the body alone, while the pad byte that keeps the next chunk on an even
// offset comes on top. "INFOabc" is written with size 7 but takes 8 + 7 + 1 = 16 bytes, which the
// expected data offsets below rely on.
QByteArray chunk(const char* id, const QByteArray& body, bool pad = true)
{
    return QByteArray(id) + le(quint32(body.size()), 4) + body +
           (pad && body.size() % 2 ? QByteArray(1, '\0') : QByteArray());
}

// A 16-byte body, so the chunk takes 24 bytes and a data chunk right behind it has its samples at
// 12 + 24 + 8 = 44. Bits and align are separate arguments because a block of compressed audio does
// not follow from channels times bits.
QByteArray fmt(int tag, int channels, int rate, int bits, int align)
{
    return chunk("fmt ", le(quint32(tag), 2) + le(quint32(channels), 2) + le(quint32(rate), 4) +
                             le(quint32(rate * align), 4) + le(quint32(align), 2) +
                             le(quint32(bits), 2));
}

// The long form of the format chunk: the tag 0xFFFE says that the real coding stands in the first
// two bytes of the sub-format near the end. The 22 counts the bytes that follow it. The body is 40
// bytes, the chunk 48, which puts the samples at 12 + 48 + 8 = 68. The tail is full of zero bytes,
// hence its explicit length.
QByteArray extensible(int subTag, int channels, int rate, int bits)
{
    const int align = channels * bits / 8;
    QByteArray body = le(0xFFFE, 2) + le(quint32(channels), 2) + le(quint32(rate), 4) +
                      le(quint32(rate * align), 4) + le(quint32(align), 2) +
                      le(quint32(bits), 2) + le(22, 2) + le(quint32(bits), 2) + le(0x3F, 4) +
                      le(quint32(subTag), 2) +
                      QByteArray("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    return chunk("fmt ", body);
}

// The outer size leaves out "RIFF" and itself but includes "WAVE", hence the 4 added to the
// chunks.
QByteArray riff(const QByteArray& chunks)
{
    return "RIFF" + le(quint32(chunks.size() + 4), 4) + "WAVE" + chunks;
}

// Most significant byte first, as MIDI files store their numbers: be(250000, 3) gives 03 D0 90 in
// hex.
QByteArray be(quint32 value, int bytes)
{
    QByteArray out;
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xFF));
    return out;
}

// Always 14 bytes: the 6 is the length of the three two-byte fields after it. midiEvents() starts
// reading at that offset.
QByteArray midiHeader(int format, int tracks, int division)
{
    return "MThd" + be(6, 4) + be(quint32(format), 2) + be(quint32(tracks), 2) +
           be(quint32(division), 2);
}

QByteArray midiTrack(const QByteArray& events)
{
    return "MTrk" + be(quint32(events.size()), 4) + events;
}

// The meta event without its delta time, which a caller has to put in front. The value takes three
// bytes, so it must stay below 2^24.
QByteArray tempo(quint32 usPerQuarter)
{
    return QByteArray("\xFF\x51\x03", 3) + be(usPerQuarter, 3);
}

// Delta time 0 and the end-of-track event. The length is given because the first byte is zero and
// would otherwise end the string.
const QByteArray kEnd("\x00\xFF\x2F\x00", 4);

// Each track of a rewritten song as "time:status" words, the time in its 100 µs ticks.
QStringList midiEvents(const std::vector<std::uint8_t>& song)
{
    QStringList tracks;
    std::size_t at = 14;
    // Eight bytes are the least a track header takes. Each round leaves the position at the end of
    // the track, where the next header starts.
    while (at + 8 <= song.size()) {
        const std::size_t end = at + 8 + (std::size_t(song[at + 4]) << 24 |
                                          std::size_t(song[at + 5]) << 16 |
                                          std::size_t(song[at + 6]) << 8 | song[at + 7]);
        QStringList words;
        quint64 time = 0;
        for (at += 8; at < end;) {
            // Delta times carry seven bits a byte, the high bit meaning that more follow: 83 60 is
            // 3 * 128 + 96 = 480.
            quint32 delta = 0;
            do
                delta = delta << 7 | (song[at] & 0x7F);
            while (song[at++] & 0x80);
            time += delta;
            // A status byte is read for each event, so this reader understands only songs without
            // running status. The input notes do use it, so a rewrite that kept it would come out
            // here as wrong words.
            const std::uint8_t status = song[at++];
            words << QStringLiteral("%1:%2").arg(time).arg(status, 2, 16, QLatin1Char('0'));
            std::size_t length = 0;
            if (status == 0xFF) {
                at++; // the meta type; its length is below 128 in these songs
                length = song[at++];
            } else if (status == 0xF0 || status == 0xF7) {
                length = song[at++]; // below 128 in these songs too
            } else {
                // Program change and channel pressure have one data byte, the other channel
                // messages two. A wrong length here would shift every later event of the track.
                length = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
            }
            at += length;
        }
        tracks << words.join(QLatin1Char(' '));
    }
    return tracks;
}

// A negative size means that the bytes are the whole file. Otherwise they are only its head, and
// the size tells the reader how far the data may reach.
std::optional<WavHeader> read(const QByteArray& bytes, qint64 fileSize = -1)
{
    return readWavHeader(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                         std::size_t(bytes.size()),
                         std::uint64_t(fileSize < 0 ? bytes.size() : fileSize));
}

// Bytes this process has read through read(2) and the like.
qint64 bytesRead()
{
    // The rchar count covers the whole process and includes bytes served from the page cache, so
    // it does not depend on what was read before. Pages touched through a mapping would not show
    // in it.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    // Files under /proc report size 0, so the loop ends on an empty line and not on the file's
    // size.
    for (QByteArray line = io.readLine(); !line.isEmpty(); line = io.readLine()) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

} // namespace

class TestFileReaders : public QObject {
    Q_OBJECT

private:
    // Holds the MP3 files the tests write, and removes them when the test object goes.
    QTemporaryDir m_dir;

private Q_SLOTS:
    // A failure here keeps the other tests from running, so they may take the folder for granted.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void wavHeaders_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("fileSize"); // -1: the bytes are the whole file
        QTest::addColumn<int>("coding"); // -1: not read
        QTest::addColumn<int>("channels");
        QTest::addColumn<qint64>("dataOffset");
        QTest::addColumn<qint64>("dataSize");
        QTest::addColumn<bool>("odd");
        QTest::addColumn<qint64>("lengthMs");
        using C = WavHeader::Coding;
        // One byte a sample, so 11025 bytes last exactly 1000 ms and are an odd number of bytes as
        // well.
        const QByteArray u8 = fmt(1, 1, 11025, 8, 1);
        const QByteArray odd(11025, '\x80');
        QTest::newRow("8-bit mono, odd data with its pad byte")
            << riff(u8 + chunk("data", odd)) << qint64(-1) << int(C::Pcm) << 1 << qint64(44)
            << qint64(11025) << true << qint64(1000);
        // The 16 bytes of the padded LIST chunk move the data from 44 to 60. A reader that skipped
        // only the 7 stated bytes would look for the next chunk one byte early.
        QTest::newRow("odd LIST chunk with pad before the data")
            << riff(u8 + chunk("LIST", "INFOabc") + chunk("data", odd)) << qint64(-1)
            << int(C::Pcm) << 1 << qint64(60) << qint64(11025) << true << qint64(1000);
        QTest::newRow("extensible, float sub-format")
            << riff(extensible(3, 2, 48000, 32) + chunk("data", QByteArray(48000 * 8, 0)))
            << qint64(-1) << int(C::Float) << 2 << qint64(68) << qint64(384000) << false
            << qint64(1000);
        // 5512 samples at 11025 a second are 499.95 ms, cut down to 499. The fact chunk is 12
        // bytes, hence the offset 12 + 24 + 12 + 8 = 56.
        QTest::newRow("IMA ADPCM: the fact chunk gives the length")
            << riff(fmt(0x11, 1, 11025, 4, 256) + chunk("fact", le(5512, 4)) +
                    chunk("data", QByteArray(2816, 0)))
            << qint64(-1) << int(C::ImaAdpcm) << 1 << qint64(56) << qint64(2816) << false
            << qint64(499);
        // The stated size is far more than the file holds, so the data is taken to run to the end
        // of the file: 8000 bytes at 8000 a second.
        QTest::newRow("µ-law; data size left unset by a streaming writer")
            << riff(fmt(7, 1, 8000, 8, 1) + "data" + le(0xFFFFFFFF, 4) + QByteArray(8000, 0))
            << qint64(-1) << int(C::MuLaw) << 1 << qint64(44) << qint64(8000) << false
            << qint64(1000);
        // The header promises one second, 176400 bytes, but half of them are there, and the length
        // follows what is there.
        QTest::newRow("data size beyond the end of a cut file")
            << riff(fmt(1, 2, 44100, 16, 4) + "data" + le(176400, 4) + QByteArray(88200, 0))
            << qint64(-1) << int(C::Pcm) << 2 << qint64(44) << qint64(88200) << false
            << qint64(500);
        // The whole file is 44 + 11025 + 1 = 11070 bytes. The data size has to be held against
        // that and not against the 100 bytes given, which would leave only 56.
        QTest::newRow("only the head of a longer file given")
            << riff(u8 + chunk("data", odd)).left(100) << qint64(11070) << int(C::Pcm) << 1
            << qint64(44) << qint64(11025) << true << qint64(1000);
        // The LIST chunk runs to offset 944 but the bytes end at 200, so no data chunk can be
        // reached and there is no header to return.
        QTest::newRow("chunk cut off before the data")
            << riff(u8 + chunk("LIST", QByteArray(900, 'x'))).left(200) << qint64(-1) << -1 << 0
            << qint64(0) << qint64(0) << false << qint64(0);
        QTest::newRow("no format chunk") << riff(chunk("data", odd)) << qint64(-1) << -1 << 0
                                         << qint64(0) << qint64(0) << false << qint64(0);
        QTest::newRow("no channels") << riff(fmt(1, 0, 8000, 8, 1) + chunk("data", odd))
                                     << qint64(-1) << -1 << 0 << qint64(0) << qint64(0) << false
                                     << qint64(0);
        QTest::newRow("not RIFF") << QByteArray("RIFX\0\0\0\0WAVE", 12) << qint64(-1) << -1 << 0
                                  << qint64(0) << qint64(0) << false << qint64(0);
    }

    void wavHeaders()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, fileSize);
        QFETCH(int, coding);
        const std::optional<WavHeader> header = read(bytes, fileSize);
        // In the rows with coding -1 the remaining columns are only fillers, and the test ends
        // before it fetches them.
        QCOMPARE(header.has_value(), coding >= 0);
        if (!header)
            return;
        QFETCH(int, channels);
        QFETCH(qint64, dataOffset);
        QFETCH(qint64, dataSize);
        QFETCH(bool, odd);
        QFETCH(qint64, lengthMs);
        QCOMPARE(int(header->coding), coding);
        QCOMPARE(header->channels, channels);
        QCOMPARE(qint64(header->dataOffset), dataOffset);
        QCOMPARE(qint64(header->dataSize), dataSize);
        QCOMPARE(header->dataSizeOdd, odd);
        QCOMPARE(header->lengthMs(), lengthMs);
    }

    // Ten minutes of MP3 without a Xing header: the walk reads its head and a few windows,
    // not the whole file, and its length still comes out right.
    void mp3WalkIsBounded()
    {
        const QString piece = m_dir.filePath(QStringLiteral("piece.mp3"));
        QVERIFY(fixtures::makeMp3(piece, 10000));
        QFile in(piece);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray once = in.readAll();
        // The piece's own measured length is the yardstick instead of a nominal 10000 ms, so
        // anything the encoder adds is multiplied by 60 on both sides.
        const std::optional<qint64> tenSeconds = MpegAudioLength::of(piece);
        QVERIFY(tenSeconds);
        const QString whole = m_dir.filePath(QStringLiteral("ten minutes.mp3"));
        QVERIFY(fixtures::writeBytes(whole, once.repeated(60)));

        // The counter belongs to the process, so nothing but the walk should read between the two
        // samples.
        const qint64 before = bytesRead();
        const std::optional<qint64> length = MpegAudioLength::of(whole);
        const qint64 read = bytesRead() - before;
        QVERIFY(length);
        qInfo("%lld of %lld bytes read, length %lld ms", read, qint64(once.size()) * 60,
              *length);
        // Half a percent either way: for a piece of 10000 ms the whole may differ from 600000 by
        // 3000 ms.
        QVERIFY2(std::abs(*length - *tenSeconds * 60) <= *tenSeconds * 60 / 200,
                 qPrintable(QString::number(*length)));
        // What the first sample read from /proc/self/io is itself counted in the difference; the
        // 4096 leaves room for it.
        QVERIFY(read <= MpegAudioLength::kHeadBytes +
                            MpegAudioLength::kProbes * MpegAudioLength::kProbeBytes + 4096);
    }

    // The file shrinks and grows again while the walk reads it: a mapping would kill the
    // process here (SIGBUS); ordinary reads see a shorter file and carry on.
    void mp3WalkSurvivesAChangingFile()
    {
        const QString path = m_dir.filePath(QStringLiteral("changing.mp3"));
        QVERIFY(fixtures::makeMp3(path, 3000));
        QFile in(path);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray bytes = in.readAll().repeated(40);
        in.close();
        QVERIFY(fixtures::writeBytes(path, bytes));
        std::atomic<bool> done = false;
        // The thread uses path, bytes and done by reference, so it has to be joined before they
        // go. No check that can return early stands between here and the join: destroying a
        // running std::thread ends the process.
        std::thread changer([&] {
            QFile file(path);
            if (!file.open(QIODevice::ReadWrite))
                return;
            // Halves the file until it is at 4096 bytes or less, then grows it back to full size,
            // the regrown part reading as zeros.
            for (qint64 cut = bytes.size(); !done; cut = cut > 4096 ? cut / 2 : bytes.size())
                file.resize(cut);
        });
        // How many walks find a length depends on timing, so the number is only reported. The test
        // passes by getting through all 200 alive.
        int lengths = 0;
        for (int i = 0; i < 200; ++i)
            lengths += MpegAudioLength::of(path).has_value() ? 1 : 0;
        // Must come before the join, which would otherwise wait for a loop that does not end.
        done = true;
        changer.join();
        qInfo("%d of 200 walks gave a length", lengths);
    }

    // Division 480: a quarter note is 480 ticks, 0.5 s at the starting 120 beats a minute.
    void midiRetime_data()
    {
        QTest::addColumn<QByteArray>("song");
        QTest::addColumn<QStringList>("tracks"); // empty: the song is left as it is
        const QByteArray notes = QByteArray("\x00\x90\x3C\x40"      // on at 0
                                            "\x83\x60\x3C\x00"      // running status, 480
                                            "\x83\x60\xC0\x05",     // program change, 960
                                            12);
        // 480 ticks at 500000 µs are 5000 ticks of 100 µs, so the program change at 960 lands on
        // 10000. The next 480 ticks run at 250000 µs and add 2500, giving 12500. The leading ff is
        // the fixed tempo; the song's own tempo event is gone from its place at 10000.
        QTest::newRow("type 0, faster half-way")
            << midiHeader(0, 1, 480) +
                   midiTrack(notes + QByteArray("\x00", 1) + tempo(250000) +
                             QByteArray("\x83\x60\x80\x3C\x00", 5) + kEnd)
            << QStringList{"0:ff 0:90 5000:90 10000:c0 12500:80 12500:ff"};
        // The tempo change at tick 960 stands in the first track but stretches the second: its
        // last 960 ticks take 20000, from 10000 to 30000. The system exclusive event is carried
        // over too.
        QTest::newRow("type 1, the conductor track times the others")
            << midiHeader(1, 2, 480) +
                   midiTrack(QByteArray("\x00", 1) + tempo(500000) +
                             QByteArray("\x87\x40", 2) + tempo(1000000) + kEnd) +
                   midiTrack(notes + QByteArray("\x87\x40\xF0\x02\x7E\xF7", 6) + kEnd)
            << QStringList{"0:ff 10000:ff", "0:90 5000:90 10000:c0 30000:f0 30000:ff"};
        // Until the first tempo event the default of 500000 µs holds: 5000 for the first 480
        // ticks, then 10000 for the next. The missing end marker is added at the time of the last
        // event.
        QTest::newRow("first tempo after the start, no end marker")
            << midiHeader(0, 1, 480) +
                   midiTrack(QByteArray("\x00\x90\x3C\x40\x83\x60", 6) + tempo(1000000) +
                             QByteArray("\x83\x60\x80\x3C\x00", 5))
            << QStringList{"0:ff 0:90 15000:80 15000:ff"};
        QTest::newRow("one tempo at the start") << midiHeader(0, 1, 480) +
                                                       midiTrack(QByteArray("\x00", 1) +
                                                                 tempo(400000) + notes + kEnd)
                                                << QStringList();
        // It repeats the default the song started with, so nothing changes in time and no rewrite
        // is needed.
        QTest::newRow("the same tempo again")
            << midiHeader(0, 1, 480) +
                   midiTrack(notes + QByteArray("\x00", 1) + tempo(500000) + kEnd)
            << QStringList();
        // A division with its high bit set counts ticks in fractions of a second, so tempo events
        // have no effect on the timing.
        QTest::newRow("frames and subframes")
            << midiHeader(0, 1, 0xE728) +
                   midiTrack(notes + QByteArray("\x00", 1) + tempo(250000) + kEnd)
            << QStringList();
        const QByteArray cut = midiHeader(0, 1, 480) +
                               midiTrack(notes + QByteArray("\x00", 1) + tempo(250000) + kEnd);
        // The track header still states the full length, now 6 bytes more than there are.
        QTest::newRow("cut in its track") << cut.left(cut.size() - 6) << QStringList();
        // 3C would need the status of an earlier event, and this is the first event of the track.
        QTest::newRow("data byte without a status")
            << midiHeader(0, 1, 480) +
                   midiTrack(QByteArray("\x00\x3C\x40", 3) + QByteArray("\x00", 1) +
                             tempo(250000) + kEnd)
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
        // An empty list of tracks stands for "no rewrite", so the result must be empty exactly
        // then.
        QCOMPARE(out.has_value(), !tracks.isEmpty());
        if (!out)
            return;
        // The checks below use fixed offsets: the division at 12, the first track header at 14,
        // its events at 22 and, after a delta time of one byte, the tempo at 23.
        const std::vector<std::uint8_t>& bytes = *out;
        // The format is taken over from the input, where its low byte is at 9. The division passed
        // as 0 is cut off again by left(12) and checked by itself in the next step.
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(bytes.data()), 12),
                 midiHeader(song.at(9), int(tracks.size()), 0).left(12));
        QCOMPARE(int(bytes[12]) << 8 | bytes[13], int(midi::kFixedDivision));
        // The one tempo of the song stands first in its first track.
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(bytes.data()) + 23, 6),
                 tempo(midi::kFixedTempoUs));
        QCOMPARE(midiEvents(bytes), tracks);
    }
};

QTEST_MAIN(TestFileReaders)
#include "TestFileReaders.moc"
