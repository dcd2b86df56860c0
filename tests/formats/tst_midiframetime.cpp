// MIDI files timed in frames (SMPTE division), which GStreamer's MIDI parser refuses on its
// own: the player rewrites them into metrical time, so they open with their true length, sound
// through the soundfont for that long and play to their end in real time.
#include "MidiSongs.h"
#include "PlayerProbe.h"
#include "media/TMediaPlayer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cmath>

namespace {

constexpr int kEndSlackMs = 3000;
constexpr int kTailMs = 1500; // the synthesiser's notes ring on a little after the last event
constexpr int kRate = 44100;
constexpr double kLengthTolerance = 0.05;

bool nearLength(int length, int expected)
{
    return std::abs(length - expected) <= expected * kLengthTolerance;
}

} // namespace

class TestMidiFrameTime : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString songFile()
    {
        QFETCH(int, framesPerSecond);
        QFETCH(int, ticksPerFrame);
        QFETCH(int, noteTicks);
        const QString path = m_dir.filePath(QStringLiteral("frames-%1.mid").arg(framesPerSecond));
        QFile file(path);
        const QByteArray song = midi::frameTimeSong(framesPerSecond, ticksPerFrame, noteTicks);
        return file.open(QIODevice::WriteOnly) && file.write(song) == song.size() ? path
                                                                                  : QString();
    }

    static void rows()
    {
        QTest::addColumn<int>("framesPerSecond");
        QTest::addColumn<int>("ticksPerFrame");
        QTest::addColumn<int>("noteTicks");
        QTest::addColumn<int>("lengthMs"); // eight notes
        QTest::newRow("25 frames of 40 ticks") << 25 << 40 << 500 << 4000;
        // 29 stands for 29.97 frames a second: 60 ticks of 4 a frame last 500.5 ms.
        QTest::newRow("29.97 frames of 4 ticks") << 29 << 4 << 60 << 4004;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void soundsForItsLength_data() { rows(); }

    // The synthesiser's output, written to a file as fast as it comes: as many seconds of
    // sound as the song lasts, and not silence.
    void soundsForItsLength()
    {
        QFETCH(int, lengthMs);
        const QString song = songFile();
        QVERIFY(!song.isEmpty());
        const QString pcm = song + QStringLiteral(".pcm");
        const MciOptions options = fixtures::recordingTo(pcm, kRate);
        TMediaPlayer player;
        player.setDeviceOptions(options);
        const QString failure = probe::openFailure(player, song);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        const int length = player.Length();
        QVERIFY2(nearLength(length, lengthMs), qPrintable(QString::number(length)));
        player.Play();
        QVERIFY(probe::follow(player, lengthMs + kEndSlackMs).ended);
        player.Close();

        QFile samples(pcm);
        QVERIFY(samples.open(QIODevice::ReadOnly));
        const QByteArray data = samples.readAll();
        const auto soundMs = int(data.size() / 2 * 1000 / kRate);
        const double level = fixtures::loudness(data);
        qInfo("%d ms of sound for a song of %d ms, RMS %.4f", soundMs, lengthMs, level);
        QVERIFY2(soundMs >= lengthMs * 95 / 100 && soundMs <= lengthMs + kTailMs,
                 qPrintable(QString::number(soundMs)));
        QVERIFY2(level > 0.002, qPrintable(QString::number(level)));
    }

    void playsInRealTime_data() { rows(); }

    // On a clock-bound sink the song ends after its length, at its length.
    void playsInRealTime()
    {
        QFETCH(int, lengthMs);
        const QString song = songFile();
        QVERIFY(!song.isEmpty());
        TMediaPlayer player;
        player.setDeviceOptions(fixtures::silentSinks(true));
        const QString failure = probe::openFailure(player, song);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        const int length = player.Length();
        QVERIFY2(nearLength(length, lengthMs), qPrintable(QString::number(length)));
        player.Play();
        const probe::Trace trace = probe::follow(player, length + kEndSlackMs);
        QVERIFY2(trace.ended, "playback did not reach its end");
        QVERIFY(!trace.backwards);
        QCOMPARE(player.Position(), length);
        QVERIFY2(trace.elapsedMs >= length * 9 / 10, qPrintable(QString::number(trace.elapsedMs)));
    }
};

QTEST_MAIN(TestMidiFrameTime)
#include "tst_midiframetime.moc"
