// The player's own readers of file bytes: the WAVE header reader on headers as writers of every
// kind leave them, the MP3 length walk, which must stay bounded on a long file and must not
// fall over when the file changes while it reads, and the probe's plan by what it is told of
// GStreamer (so both sides of every fault are planned on any release).
#include "MediaFixtures.h"
#include "MidiSongs.h"
#include "media/base/MciResults.h"
#include "media/bytes/MediaProbe.h"
#include "media/bytes/MpegAudioLength.h"
#include "media/bytes/WavHeader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <atomic>
#include <thread>

namespace {

// Writes the low `bytes` bytes of the value, lowest first: le(0xFFFE, 2) gives FE FF. `bytes` must
// stay at 4 or less, since shifting a 32-bit value by 32 or more is undefined.
QByteArray le(quint32 value, int bytes)
{
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
    return out;
}

// The size field counts the body alone, never the pad byte that brings an odd body to an even
// length. "INFOabc" is written as size 7 but takes 8 + 7 + 1 = 16 bytes of the file. `id` must be
// four characters long, as its length is taken from the string.
QByteArray chunk(const char* id, const QByteArray& body, bool pad = true)
{
    return QByteArray(id) + le(quint32(body.size()), 4) + body +
           (pad && body.size() % 2 ? QByteArray(1, '\0') : QByteArray());
}

// The body is the plain 16 bytes, so the chunk takes 24. For a block codec `align` is a whole
// block and the byte rate comes out as rate * align, which says nothing of the real length: the
// GSM row would last 9 ms by it, not its 3000.
QByteArray fmt(int tag, int channels, int rate, int bits, int align)
{
    return chunk("fmt ", le(quint32(tag), 2) + le(quint32(channels), 2) + le(quint32(rate), 4) +
                             le(quint32(rate * align), 4) + le(quint32(align), 2) +
                             le(quint32(bits), 2));
}

// The body is 40 bytes: the 16 of a plain format, then a 22-byte extension with its own size
// field. The real coding stands in `subTag`, at the head of the sub-format, while the outer tag
// only says that the format is extended.
QByteArray extensible(int subTag, int channels, int rate, int bits)
{
    const int align = channels * bits / 8;
    // The 14 bytes that end the sub-format need their length given: they begin with a zero, which
    // would end a plain C string at once.
    QByteArray body = le(0xFFFE, 2) + le(quint32(channels), 2) + le(quint32(rate), 4) +
                      le(quint32(rate * align), 4) + le(quint32(align), 2) + le(quint32(bits), 2) +
                      le(22, 2) + le(quint32(bits), 2) + le(0x3F, 4) + le(quint32(subTag), 2) +
                      QByteArray("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    return chunk("fmt ", body);
}

// The size counts "WAVE" and the chunks but not the first 8 bytes, hence the + 4: the file is 8
// bytes longer than its field says.
QByteArray riff(const QByteArray& chunks)
{
    return "RIFF" + le(quint32(chunks.size() + 4), 4) + "WAVE" + chunks;
}

// A negative `fileSize` takes the bytes as the whole file. A larger one lets a row hand over only
// the head of a file and still say where the file ends.
std::optional<WavHeader> read(const QByteArray& bytes, qint64 fileSize = -1)
{
    return readWavHeader(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                         std::size_t(bytes.size()),
                         std::uint64_t(fileSize < 0 ? bytes.size() : fileSize));
}

// Bytes this process has read through read(2) and the like.
qint64 bytesRead()
{
    // The counter covers all threads of the process, and what is read here to fetch it adds to it,
    // so a difference of two calls includes a little of their own reading. Bytes reached through a
    // mapping are not counted.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    // The loop ends on an empty line, not on a size: files under /proc report a size of 0.
    for (QByteArray line = io.readLine(); !line.isEmpty(); line = io.readLine()) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

} // namespace

// Each test with a `_data` slot runs once per row, and all of them share one temporary directory,
// so a file name used by two tests or rows means the same file.
class TestFileReaders : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // The offsets follow from the helpers: 12 bytes of RIFF head, 24 of plain format and 8 of data
    // head put the sound at 44, and each chunk in between moves it on. Rows with a coding of -1
    // expect no header, and their remaining columns are only fillers.
    void wavHeaders_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("fileSize"); // -1: the bytes are the whole file
        QTest::addColumn<int>("coding");      // -1: not read
        QTest::addColumn<int>("channels");
        QTest::addColumn<qint64>("dataOffset");
        QTest::addColumn<qint64>("dataSize");
        QTest::addColumn<bool>("odd");
        QTest::addColumn<qint64>("lengthMs");
        using C = WavHeader::Coding;
        const QByteArray u8 = fmt(1, 1, 11025, 8, 1);
        // 11025 one-byte samples at 11025 Hz last exactly 1000 ms, and the count is odd, so
        // `chunk` adds a pad byte that the expected data size leaves out.
        const QByteArray odd(11025, '\x80');
        QTest::newRow("8-bit mono, odd data with its pad byte")
            << riff(u8 + chunk("data", odd)) << qint64(-1) << int(C::Pcm) << 1 << qint64(44)
            << qint64(11025) << true << qint64(1000);
        // The LIST body ends at 51 and its pad byte moves the data head to 52, so the sound starts
        // at 60. A reader that did not step over the pad would look for the next chunk one byte
        // early.
        QTest::newRow("odd LIST chunk with pad before the data")
            << riff(u8 + chunk("LIST", "INFOabc") + chunk("data", odd)) << qint64(-1) << int(C::Pcm)
            << 1 << qint64(60) << qint64(11025) << true << qint64(1000);
        QTest::newRow("extensible, float sub-format")
            << riff(extensible(3, 2, 48000, 32) + chunk("data", QByteArray(48000 * 8, 0)))
            << qint64(-1) << int(C::Float) << 2 << qint64(68) << qint64(384000) << false
            << qint64(1000);
        // 5512 samples at 11025 Hz are 499.95 ms, cut to 499. The 11 blocks of 256 bytes hold 505
        // samples each, 5555 in all, which would give 503: the row tells the two sources of the
        // length apart.
        QTest::newRow("IMA ADPCM: the fact chunk gives the length")
            << riff(fmt(0x11, 1, 11025, 4, 256) + chunk("fact", le(5512, 4)) +
                    chunk("data", QByteArray(2816, 0)))
            << qint64(-1) << int(C::ImaAdpcm) << 1 << qint64(56) << qint64(2816) << false
            << qint64(499);
        // 75 * 320 = 24000 samples at 8000 Hz make 3000 ms. The data is 75 * 65 = 4875 bytes, so
        // it is odd as well.
        QTest::newRow("GSM 6.10 without a fact chunk: 320 samples a 65-byte block, 75 blocks")
            << riff(fmt(0x31, 1, 8000, 0, 65) + chunk("data", QByteArray(75 * 65, 0))) << qint64(-1)
            << int(C::Gsm) << 1 << qint64(44) << qint64(4875) << true << qint64(3000);
        // The data head is put together by hand, since `chunk` would write the true size. The size
        // is expected to fall back to the 8000 bytes up to the end of the file, and the odd flag
        // follows that size, not the odd 0xFFFFFFFF in the field.
        QTest::newRow("µ-law; data size left unset by a streaming writer")
            << riff(fmt(7, 1, 8000, 8, 1) + "data" + le(0xFFFFFFFF, 4) + QByteArray(8000, 0))
            << qint64(-1) << int(C::MuLaw) << 1 << qint64(44) << qint64(8000) << false
            << qint64(1000);
        // The field promises 176400 bytes, one second, but 88200 follow: the length is that of the
        // sound that is there, 500 ms.
        QTest::newRow("data size beyond the end of a cut file")
            << riff(fmt(1, 2, 44100, 16, 4) + "data" + le(176400, 4) + QByteArray(88200, 0))
            << qint64(-1) << int(C::Pcm) << 2 << qint64(44) << qint64(88200) << false
            << qint64(500);
        // Only 56 bytes of sound are among the 100 given, yet the whole 11025 count, because the
        // file size of 44 + 11025 + 1 = 11070 has room for them. Compare the cut file above, where
        // the file itself ends early.
        QTest::newRow("only the head of a longer file given")
            << riff(u8 + chunk("data", odd)).left(100) << qint64(11070) << int(C::Pcm) << 1
            << qint64(44) << qint64(11025) << true << qint64(1000);
        QTest::newRow("chunk cut off before the data")
            << riff(u8 + chunk("LIST", QByteArray(900, 'x'))).left(200) << qint64(-1) << -1 << 0
            << qint64(0) << qint64(0) << false << qint64(0);
        QTest::newRow("no format chunk") << riff(chunk("data", odd)) << qint64(-1) << -1 << 0
                                         << qint64(0) << qint64(0) << false << qint64(0);
        QTest::newRow("no channels")
            << riff(fmt(1, 0, 8000, 8, 1) + chunk("data", odd)) << qint64(-1) << -1 << 0
            << qint64(0) << qint64(0) << false << qint64(0);
        QTest::newRow("not RIFF") << QByteArray("RIFX\0\0\0\0WAVE", 12) << qint64(-1) << -1 << 0
                                  << qint64(0) << qint64(0) << false << qint64(0);
    }

    void wavHeaders()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, fileSize);
        QFETCH(int, coding);
        const std::optional<WavHeader> header = read(bytes, fileSize);
        // Checks both ways at once: a header where one is expected, and none where `coding` is -1.
        // After it, an empty header can only be an expected one, so the early return hides no
        // failure.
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
    // Each fault that the probe is told of chooses our chain or our length; untold, playbin
    // plays the file and GStreamer gives the length of a song (-1: none from the probe).
    void probePlansByWhatItIsTold_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("fault"); // the ProbeFacts member set for the second plan
        QTest::addColumn<int>("chain");     // the chain with that fault told
        QTest::addColumn<qint64>("untoldMs");
        QTest::addColumn<qint64>("toldMs");
        using Chain = MediaPlan::Chain;
        QTest::newRow("WAV data chunk of odd size")
            << riff(fmt(1, 1, 11025, 8, 1) + chunk("data", QByteArray(11025, '\x80')))
            << QStringLiteral("oddWavData") << int(Chain::Pcm) << qint64(1000) << qint64(1000);
        QTest::newRow("mono IMA ADPCM")
            << riff(fmt(0x11, 1, 11025, 4, 256) + chunk("fact", le(5512, 4)) +
                    chunk("data", QByteArray(2816, 0)))
            << QStringLiteral("monoAdpcmStamps") << int(Chain::Blocks) << qint64(499)
            << qint64(499);
        QTest::newRow("MIDI song whose tempo changes")
            << midi::typeOneSong(true) << QStringLiteral("midiTempo") << int(Chain::RewrittenMidi)
            << qint64(-1) << qint64(midi::kSongMs);
        // Here only the length changes: the chain stays Playbin with the fault told, and the probe
        // supplies the length that it otherwise leaves open.
        QTest::newRow("MIDI song whose tempo track ends at once")
            << midi::typeOneSong(false) << QStringLiteral("midiLength") << int(Chain::Playbin)
            << qint64(-1) << qint64(midi::kSteadySongMs);
    }

    void probePlansByWhatItIsTold()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, fault);
        QFETCH(int, chain);
        QFETCH(qint64, untoldMs);
        QFETCH(qint64, toldMs);
        // The name has no extension, so the probe has only the bytes to tell a WAV from a MIDI
        // song.
        const QString path = m_dir.filePath(QStringLiteral("told"));
        QVERIFY(fixtures::writeBytes(path, bytes));
        const MediaProbe::Result untold = MediaProbe::probe(path, ProbeFacts{});
        QCOMPARE(untold.failure, Failure::None);
        QCOMPARE(int(untold.plan.chain), int(MediaPlan::Chain::Playbin));
        QCOMPARE(untold.plan.lengthMs, untoldMs);
        // At most one fact is set. A fault name that matches none would leave the second plan
        // equal to the first, and the row would fail, since every row expects a change of chain or
        // of length.
        ProbeFacts facts;
        facts.oddWavData = fault == QLatin1String("oddWavData");
        facts.monoAdpcmStamps = fault == QLatin1String("monoAdpcmStamps");
        facts.midiTempo = fault == QLatin1String("midiTempo");
        facts.midiLength = fault == QLatin1String("midiLength");
        const MediaProbe::Result told = MediaProbe::probe(path, facts);
        QCOMPARE(int(told.plan.chain), chain);
        QCOMPARE(told.plan.lengthMs, toldMs);
    }

    // Only a codec that GStreamer does not take as it is asks for a decoder; the one that none
    // takes is refused with its name, as a missing decoder and its text.
    void probeAsksForADecoderOnlyWhereOneIsNeeded()
    {
        QStringList asked;
        ProbeFacts facts;
        // An empty answer means that the codec can be decoded, any other text names the one that
        // cannot. The tag is noted in hex, so 0x11 is listed as "11".
        facts.undecodableCodec = [&asked](int tag) {
            asked << QString::number(tag, 16);
            return tag == 0x11 ? QStringLiteral("IMA ADPCM (WAV codec 0x0011)") : QString();
        };
        const QString pcm = m_dir.filePath(QStringLiteral("pcm.wav"));
        QVERIFY(fixtures::writeBytes(
            pcm, riff(fmt(1, 2, 44100, 16, 4) + chunk("data", QByteArray(176400, 0)))));
        QCOMPARE(MediaProbe::probe(pcm, facts).failure, Failure::None);
        QVERIFY(asked.isEmpty());
        const QString adpcm = m_dir.filePath(QStringLiteral("adpcm.wav"));
        // Stereo, unlike the mono rows above, and with no other fact set, so the only thing that
        // can stop this file is the answer of the callback.
        QVERIFY(fixtures::writeBytes(
            adpcm, riff(fmt(0x11, 2, 11025, 4, 512) + chunk("data", QByteArray(2048, 0)))));
        const MediaProbe::Result refused = MediaProbe::probe(adpcm, facts);
        // Comparing the whole list checks the tag and also that the question was put exactly once.
        QCOMPARE(asked, QStringList{QStringLiteral("11")});
        QCOMPARE(refused.failure, Failure::MissingDecoder);
        const MciResult result = MciResults::of(refused.failure, refused.codec);
        QCOMPARE(result.code, MciCode::MissingDecoder);
        QCOMPARE(result.text, QStringLiteral("A decoder needed to play this file is not "
                                             "installed: IMA ADPCM (WAV codec 0x0011)."));
    }

    void mp3WalkIsBounded()
    {
        const QString piece = m_dir.filePath(QStringLiteral("piece.mp3"));
        QVERIFY(fixtures::makeMp3(piece, 10000));
        QFile in(piece);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray once = in.readAll();
        // The piece is measured by the same walk, so the long file is held against 60 times what
        // the encoder really wrote, not against a round 600000 ms.
        const std::optional<qint64> tenSeconds = MpegAudioLength::of(piece);
        QVERIFY(tenSeconds);
        const QString whole = m_dir.filePath(QStringLiteral("ten minutes.mp3"));
        QVERIFY(fixtures::writeBytes(whole, once.repeated(60)));

        // Nothing else may read between the two calls, as the counter is that of the whole
        // process.
        const qint64 before = bytesRead();
        const std::optional<qint64> length = MpegAudioLength::of(whole);
        const qint64 read = bytesRead() - before;
        QVERIFY(length);
        qInfo("%lld of %lld bytes read, length %lld ms", read, qint64(once.size()) * 60, *length);
        // The length may be off by one part in 200: about 3000 ms for ten minutes.
        QVERIFY2(std::abs(*length - *tenSeconds * 60) <= *tenSeconds * 60 / 200,
                 qPrintable(QString::number(*length)));
        // The limit does not depend on the size of the file, which is the point of the test. The
        // 4096 on top leave room for what `bytesRead` itself reads.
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
        // Atomic because one thread writes it while the other reads it; with a plain bool that
        // would be a data race.
        std::atomic<bool> done = false;
        // The thread uses `path`, `bytes` and `done` by reference, so it must be joined before
        // they go. No QVERIFY may stand between here and the join: a failing one returns from the
        // test, and destroying a thread that can still be joined ends the process.
        std::thread changer([&] {
            QFile file(path);
            if (!file.open(QIODevice::ReadWrite))
                return;
            // The size is halved until it is 4096 or less, then jumps back to the full one. A file
            // that grows by resize gets zeros in its new part, so after the first round only the
            // first few kilobytes still hold MP3 frames.
            for (qint64 cut = bytes.size(); !done; cut = cut > 4096 ? cut / 2 : bytes.size())
                file.resize(cut);
        });
        int lengths = 0;
        // How many walks find a length depends on timing, so the number is only reported: the test
        // passes by getting through all 200.
        for (int i = 0; i < 200; ++i)
            lengths += MpegAudioLength::of(path).has_value() ? 1 : 0;
        // Must come before the join, which would otherwise wait for a loop that never ends.
        done = true;
        changer.join();
        qInfo("%d of 200 walks gave a length", lengths);
    }
};

QTEST_MAIN(TestFileReaders)
#include "tst_filereaders.moc"
