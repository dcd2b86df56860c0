// Every type the chooser offers really plays: the open succeeds with the right length at once,
// playback runs to the end at real speed with the position never going back, stop keeps the
// position, and play at the end starts again. MIDI sounds through the General MIDI soundfont.
#include "FormatCorpus.h"
#include "MediaFixtures.h"
#include "PlayerProbe.h"
#include "media/TMediaPlayer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cmath>

using corpus::Kind;

namespace {

constexpr int kMediaMs = 1000;
constexpr int kMp3Ms = 2000;
constexpr int kFirstStretchMs = 400;
constexpr int kEndSlackMs = 3000;

} // namespace

class TestFormatPlayback : public QObject {
    Q_OBJECT

private:
    MciOptions m_options;
    QTemporaryDir m_dir;

    // Makes the row's file; WAV rows give their own sample format.
    QString makeRowFile(Kind kind, const QString& name, int ms, corpus::WavFormat format)
    {
        const QString file = m_dir.filePath(name);
        const bool made = kind == Kind::Wav && format.rate > 0
                              ? corpus::writeBytes(file, corpus::wavBytes(ms, format))
                              : corpus::make(kind, file, ms);
        return made ? file : QString();
    }

    static void playsToTheEnd(TMediaPlayer& player, int from)
    {
        const int length = player.Length();
        player.Play();
        const probe::Trace rest = probe::follow(player, length + kEndSlackMs);
        QVERIFY2(rest.ended, "playback did not reach its end");
        QVERIFY2(!rest.backwards, "the position went backwards while playing");
        QVERIFY2(rest.positions.first() >= from - 20, "play did not resume where stop left it");
        QCOMPARE(player.Position(), player.Length());
        // A sink that keeps time plays at real speed; a much quicker end means a skip.
        QVERIFY2(rest.elapsedMs >= (length - from) * 8 / 10,
                 qPrintable(QStringLiteral("%1 ms of %2").arg(rest.elapsedMs).arg(length - from)));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void init() { m_options = fixtures::silentSinks(); }

    void everyTypePlays_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("ms");
        QTest::addColumn<int>("rate"); // WAV rows: the sample format
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("bits");
        const auto row = [](const char* tag, Kind kind, const char* name, int ms = kMediaMs,
                            corpus::WavFormat format = {}) {
            QTest::newRow(tag) << int(kind) << QString::fromUtf8(name) << ms << format.rate
                               << format.channels << format.bits;
        };
        row("wav 16-bit stereo 44.1 kHz", Kind::Wav, "tone.wav");
        row("wav 8-bit mono 8 kHz", Kind::Wav, "low.wav", kMediaMs, {8000, 1, 8});
        row("wav 8-bit stereo 22.05 kHz", Kind::Wav, "mid rate.wav", kMediaMs, {22050, 2, 8});
        row("wav 16-bit mono 48 kHz", Kind::Wav, "high.WAV", kMediaMs, {48000, 1, 16});
        row("raw", Kind::Raw, "tone.raw");
        row("raw upper case", Kind::Raw, "TONE.RAW");
        row("wma", Kind::Wma, "tune.wma");
        row("wma upper case", Kind::Wma, "TUNE.WMA");
        row("mid", Kind::Mid, "song.mid");
        row("mid upper case, blanks", Kind::Mid, "Gorble Song.MID");
        // The MP3 encoder adds 45 to 70 ms of delay and padding, more than 5 % of a second.
        row("mp3 without Xing header", Kind::Mp3, "plain.mp3", kMp3Ms);
        row("mp3 with Xing header", Kind::Mp3Xing, "xing.mp3", kMp3Ms);
        row("mp3 variable bit rate, quiet start", Kind::Mp3Vbr, "vbr.mp3", kMp3Ms);
        row("mp3 with an ID3v2 tag", Kind::Mp3Tagged, "tagged.mp3", kMp3Ms);
        row("mp3 non-ASCII name", Kind::Mp3, "Gorble's tüne – ñandú 曲.MP3", kMp3Ms);
        row("avi jpeg + pcm", Kind::Avi, "film.avi");
        row("avi upper case", Kind::Avi, "FILM.AVI");
        row("mov jpeg + aac", Kind::Mov, "film.mov");
        row("qtw h264 + mp3", Kind::Qtw, "film.qtw");
        row("qtw jpeg + pcm, upper case", Kind::QtwPcm, "FILM Ü.QTW");
    }

    void everyTypePlays()
    {
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(int, ms);
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(int, bits);
        const QString file = makeRowFile(Kind(kind), name, ms, {rate, channels, bits});
        QVERIFY2(!file.isEmpty(), "could not make the file");

        TMediaPlayer player;

        player.setDeviceOptions(m_options);
        QElapsedTimer clock;
        clock.start();
        const QString failure = probe::openFailure(player, file);
        const qint64 openMs = clock.elapsed();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(player.DeviceID() != 0);
        QCOMPARE(player.Mode(), mpStopped);
        QCOMPARE(player.Position(), 0);

        // Known right after the open, before anything played.
        const int length = player.Length();
        const double error = 100.0 * std::abs(length - ms) / ms;
        qInfo("%s: open %lld ms, length %d ms, error %.1f %%", qPrintable(name), openMs, length,
              error);
        QVERIFY2(error <= 5.0, qPrintable(QString::number(length)));

        player.Play();
        const probe::Trace first = probe::follow(player, kFirstStretchMs);
        QVERIFY(!first.ended);
        QVERIFY(!first.backwards);
        QVERIFY2(first.positions.last() > kFirstStretchMs / 3, "the position does not move");

        player.Stop();
        QCOMPARE(player.Mode(), mpStopped);
        const int stoppedAt = player.Position();
        QVERIFY(stoppedAt >= first.positions.last());
        probe::pump(200);
        QCOMPARE(player.Position(), stoppedAt);

        playsToTheEnd(player, stoppedAt);
        if (QTest::currentTestFailed())
            return;

        // At its end, play starts again from the beginning.
        player.Play();
        probe::pump(probe::kPollMs * 2);
        QCOMPARE(player.Mode(), mpPlaying);
        QVERIFY2(player.Position() < 400, qPrintable(QString::number(player.Position())));
        player.Stop();
    }

    // The device's own MIDI chain, written to a file instead of the sound card: the notes must
    // come out as sound, not silence, so a soundfont was found and used.
    void midiSoundsThroughTheSoundfont()
    {
        const QString song = m_dir.filePath(QStringLiteral("notes.mid"));
        const QString pcm = m_dir.filePath(QStringLiteral("notes.pcm"));
        QVERIFY(corpus::make(Kind::Mid, song, kMediaMs));
        m_options.audioSink =
            QStringLiteral(
                "audioconvert ! audio/x-raw,format=S16LE,channels=1 ! filesink location=%1")
                .arg(pcm);
        TMediaPlayer player;
        player.setDeviceOptions(m_options);
        const QString failure = probe::openFailure(player, song);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        player.Play();
        QVERIFY(probe::follow(player, kMediaMs + kEndSlackMs).ended);
        player.Close();

        QFile samples(pcm);
        QVERIFY(samples.open(QIODevice::ReadOnly));
        const QByteArray data = samples.readAll();
        const double level = fixtures::loudness(data);
        qInfo("MIDI: %lld bytes of sound, RMS %.4f", qint64(data.size()), level);
        QVERIFY2(data.size() > 44100, "less than half a second of sound");
        QVERIFY2(level > 0.002, qPrintable(QString::number(level)));
    }
};

QTEST_MAIN(TestFormatPlayback)
#include "tst_formatplayback.moc"
