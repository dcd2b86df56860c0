// Opening every kind of file: MP3, RAW and MIDI really play; missing, damaged, empty, special
// and unreadable files fail with their own texts and leave no device open; a file that never
// gets ready gives up within the bound; an audio output that cannot be set up is reported.
#include "MediaFixtures.h"
#include "media/TMediaPlayer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <sys/stat.h>

namespace {

const QString kMissing = QStringLiteral(
    "Cannot find the specified file.  Make sure the path and filename are correct.");
const QString kInitFailed = QStringLiteral("A problem occurred in initializing MCI.");

using fixtures::openFailure;

} // namespace

class TestMediaFiles : public QObject {
    Q_OBJECT

private:
    MciOptions m_options;
    QTemporaryDir m_dir;
    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    // Plays to the end on a sink that does not keep time; the device must stop at its end.
    void playsToItsEnd(TMediaPlayer& player)
    {
        player.Play();
        QTRY_COMPARE_WITH_TIMEOUT(player.Mode(), mpStopped, 10000);
        QCOMPARE(player.Position(), player.Length());
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void init() { m_options = fixtures::silentSinks(false); }

    void missingFileGivesTheExactText()
    {
        TMediaPlayer player;
        player.setDeviceOptions(m_options);
        QVERIFY(fixtures::writeWav(path("before.wav"), 300));
        QVERIFY(openFailure(player, path("before.wav")).isEmpty());
        QCOMPARE(openFailure(player, path("no such file.wav")), kMissing);
        QCOMPARE(player.ErrorMessage(), kMissing);
        QCOMPARE(player.DeviceID(), 0);
    }

    void badFilesFailCleanly_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("words"); // a word of the text that names the cause
        QByteArray noise(8192, Qt::Uninitialized);
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
        fixtures::writeBytes(path("noise.wav"), noise);
        fixtures::writeBytes(path("empty.mp3"), {});
        QDir(m_dir.path()).mkdir(QStringLiteral("folder.wav"));
        ::mkfifo(QFile::encodeName(path("pipe.wav")).constData(), 0600);
        QVERIFY(fixtures::writeWav(path("whole.wav"), 500));
        QTest::newRow("garbage") << path("noise.wav") << "format";
        QTest::newRow("empty") << path("empty.mp3") << "empty";
        QTest::newRow("folder") << path("folder.wav") << "folder";
        QTest::newRow("fifo") << path("pipe.wav") << "not an ordinary file";
    }

    void badFilesFailCleanly()
    {
        QFETCH(QString, file);
        QFETCH(QString, words);
        TMediaPlayer player;
        player.setDeviceOptions(m_options);
        QVERIFY(openFailure(player, path("whole.wav")).isEmpty());
        const QString text = openFailure(player, file);
        qInfo() << file << "->" << text;
        QVERIFY(!text.isEmpty());
        QVERIFY(text.contains(words));
        QVERIFY(text != kMissing && text != QStringLiteral("Unknown error code"));
        QCOMPARE(player.ErrorMessage(), text);
        QVERIFY(player.Error() != 0);
        QCOMPARE(player.DeviceID(), 0);
        QCOMPARE(player.Mode(), mpNotReady);
    }

    void wavWithoutSamplesOpensEmpty()
    {
        QVERIFY(fixtures::writeWav(path("nothing.wav"), 0));
        TMediaPlayer player;
        player.setDeviceOptions(m_options);
        QVERIFY(openFailure(player, path("nothing.wav")).isEmpty());
        QCOMPARE(player.Length(), 0);
        playsToItsEnd(player);
        QCOMPARE(player.Position(), 0);
    }

    void unreadableFileFailsWithAccessDenied()
    {
        QVERIFY(fixtures::writeWav(path("locked.wav"), 300));
        QVERIFY(QFile::setPermissions(path("locked.wav"), QFileDevice::Permissions()));
        fixtures::DacOverrideOff noOverride;
        QFile probe(path("locked.wav"));
        if (probe.open(QIODevice::ReadOnly))
            QSKIP("this process may read any file; cannot make one unreadable");
        TMediaPlayer player;
        player.setDeviceOptions(m_options);
        const QString text = openFailure(player, path("locked.wav"));
        QVERIFY(text.contains(QStringLiteral("access")));
        QCOMPARE(player.DeviceID(), 0);
    }

    void openGivesUpWithinItsBound()
    {
        // The valve drops every buffer, so the sink never gets the one it waits for.
        m_options.audioSink = QStringLiteral("valve drop=true ! fakesink");
        m_options.openBoundMs = 300;
        QVERIFY(fixtures::writeWav(path("stuck.wav"), 500));
        TMediaPlayer player;
        player.setDeviceOptions(m_options);
        QElapsedTimer clock;
        clock.start();
        const QString text = openFailure(player, path("stuck.wav"));
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(text.contains(QStringLiteral("too long")));
        QCOMPARE(player.DeviceID(), 0);
    }

    void audioOutputThatCannotBeSetUp()
    {
        // The automatic sink finds no output that takes these caps and plugs a silent one.
        m_options.audioSink = QStringLiteral("autoaudiosink filter-caps=audio/x-none");
        QVERIFY(fixtures::writeWav(path("silent.wav"), 300));
        TMediaPlayer player;
        player.setDeviceOptions(m_options);
        QCOMPARE(openFailure(player, path("silent.wav")), kInitFailed);
        QCOMPARE(player.DeviceID(), 0);
    }

    void mp3OpensWithItsLength()
    {
        if (!fixtures::makeMp3(path("tone.mp3"), 2000))
            QSKIP("gst-launch-1.0 with lamemp3enc is not available");
        TMediaPlayer player;
        player.setDeviceOptions(m_options);
        QVERIFY(openFailure(player, path("tone.mp3")).isEmpty());
        const int length = player.Length();
        QVERIFY2(length > 1850 && length < 2200, qPrintable(QString::number(length)));
        playsToItsEnd(player);
    }

    void rawIsHeaderlessCdAudio_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("lower case") << "tone.raw";
        QTest::newRow("upper case") << "TONE2.RAW";
    }

    void rawIsHeaderlessCdAudio()
    {
        QFETCH(QString, name);
        const QString file = m_dir.filePath(name);
        QVERIFY(fixtures::writeRaw(file, 1500));
        TMediaPlayer player;
        player.setDeviceOptions(m_options);
        QVERIFY(openFailure(player, file).isEmpty());
        QCOMPARE(player.Length(), 1500);
        playsToItsEnd(player);
    }

    // Shorter than a millisecond: its length is 0, and so is every position while it plays,
    // on a sink that keeps time and one that does not.
    void rawShorterThanAMillisecondStaysAtZero_data()
    {
        QTest::addColumn<bool>("sync");
        QTest::newRow("clock") << true;
        QTest::newRow("no clock") << false;
    }

    void rawShorterThanAMillisecondStaysAtZero()
    {
        QFETCH(bool, sync);
        const QString file = path("blip.raw");
        QVERIFY(fixtures::writeBytes(file, QByteArray(16, '\x40')));
        TMediaPlayer player;
        player.setDeviceOptions(fixtures::silentSinks(sync));
        QVERIFY(openFailure(player, file).isEmpty());
        QCOMPARE(player.Length(), 0);
        player.Play();
        QElapsedTimer clock;
        clock.start();
        QList<int> positions;
        while (player.Mode() == mpPlaying && clock.elapsed() < 5000) {
            positions.append(player.Position());
            QTest::qWait(1);
        }
        QCOMPARE(player.Mode(), mpStopped);
        QCOMPARE(positions.count(0), positions.size());
        QCOMPARE(player.Position(), 0);
    }

    // Pictures go to the platform's video output: with Qt's offscreen platform there is none,
    // and the movie must still open and play in time instead of taking the process down.
    void movieOpensAndPlays()
    {
        if (!fixtures::makeAvi(path("card.avi"), 1000))
            QSKIP("gst-launch-1.0 with jpegenc and avimux is not available");
        TMediaPlayer player;
        player.setDeviceOptions(m_options);
        const QString text = openFailure(player, path("card.avi"));
        QVERIFY2(text.isEmpty(), qPrintable(text));
        QVERIFY2(qAbs(player.Length() - 1000) <= 60, qPrintable(QString::number(player.Length())));
        playsToItsEnd(player);
    }

    void midiPlaysThroughTheSoundfont()
    {
        QVERIFY(fixtures::writeMidi(path("note.mid")));
        TMediaPlayer player;
        player.setDeviceOptions(m_options);
        const QString text = openFailure(player, path("note.mid"));
        QVERIFY2(text.isEmpty(), qPrintable(text));
        QVERIFY2(player.Length() >= 900, qPrintable(QString::number(player.Length())));
        playsToItsEnd(player);
    }

    // A song whose track claims more bytes than the file holds is read as the player's own
    // MIDI reader reads any damaged song, before GStreamer's parser (which 1.22 crashes on a
    // length near 4 GiB) sees it: the damaged file's text, no device, and the next file opens.
    void midiTrackPastTheEndIsDamaged_data()
    {
        QTest::addColumn<quint32>("extra");  // bytes the track claims beyond what it holds
        QTest::addColumn<quint32>("length"); // or, when not 0, the length it claims
        QTest::newRow("length FFFFFFFE") << 0u << 0xFFFFFFFEu;
        QTest::newRow("length FFFFFFFF") << 0u << 0xFFFFFFFFu;
        QTest::newRow("one byte past the end") << 1u << 0u;
    }

    void midiTrackPastTheEndIsDamaged()
    {
        QFETCH(quint32, extra);
        QFETCH(quint32, length);
        QVERIFY(fixtures::writeMidi(path("whole.mid")));
        QFile whole(path("whole.mid"));
        QVERIFY(whole.open(QIODevice::ReadOnly));
        QByteArray song = whole.readAll();
        QVERIFY(song.startsWith("MThd") && song.mid(14, 4) == "MTrk");
        const quint32 claimed = length != 0 ? length : quint32(song.size() - 22) + extra;
        for (int i = 0; i < 4; ++i)
            song[18 + i] = char(claimed >> (24 - 8 * i));
        QVERIFY(fixtures::writeBytes(path("past the end.mid"), song));
        TMediaPlayer player;
        player.setDeviceOptions(m_options);
        QCOMPARE(openFailure(player, path("past the end.mid")),
                 QStringLiteral("The file is damaged and cannot be played."));
        QCOMPARE(player.DeviceID(), 0);
        QCOMPARE(player.Mode(), mpNotReady);
        QCOMPARE(openFailure(player, path("whole.mid")), QString());
        playsToItsEnd(player);
    }
};

QTEST_MAIN(TestMediaFiles)
#include "tst_mediafiles.moc"
