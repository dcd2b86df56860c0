// The position while a file plays on a real sound output (a PulseAudio of the test's own, with
// a silent null sink) and after it is halted there: stopped or paused part-way, the device
// stands where it was halted, strictly between the start and the length, and stays there until
// played on; played on, it goes on from there.
#include "MediaFixtures.h"
#include "PrivateSoundServer.h"
#include "media/TMediaPlayer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
constexpr int kToneMs = 4000;
} // namespace

class TestSoundOutputPosition : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_tone;
    std::unique_ptr<PrivateSoundServer> m_sound;

    QString runtimeDir() const { return m_dir.filePath(QStringLiteral("runtime")); }

private Q_SLOTS:
    void initTestCase()
    {
        if (!PrivateSoundServer::available())
            QSKIP("pulseaudio is not installed");
        QVERIFY(m_dir.isValid());
        m_tone = m_dir.filePath(QStringLiteral("tone.wav"));
        QVERIFY(fixtures::writeWav(m_tone, kToneMs));
        QVERIFY(QDir().mkpath(runtimeDir() + QStringLiteral("/pulse")));
        QFile::setPermissions(runtimeDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtimeDir().toLocal8Bit());
        const QString clientConf = m_dir.filePath(QStringLiteral("client.conf"));
        QVERIFY(fixtures::writeBytes(clientConf, "autospawn = no\n"));
        qputenv("PULSE_CLIENTCONFIG", clientConf.toLocal8Bit());
        m_sound = std::make_unique<PrivateSoundServer>(runtimeDir() +
                                                       QStringLiteral("/pulse/native"));
        if (!m_sound->start())
            QSKIP("could not start a PulseAudio server here");
    }
    void cleanupTestCase() { m_sound.reset(); }

    void haltedPartWayKeepsItsPosition_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("playedMs");
        QTest::addColumn<int>("mode");
        QTest::newRow("stop early") << int(btStop) << 300 << int(mpStopped);
        QTest::newRow("stop later") << int(btStop) << 1200 << int(mpStopped);
        QTest::newRow("pause early") << int(btPause) << 300 << int(mpPaused);
        QTest::newRow("pause later") << int(btPause) << 1200 << int(mpPaused);
    }
    void haltedPartWayKeepsItsPosition()
    {
        QFETCH(int, button);
        QFETCH(int, playedMs);
        QFETCH(int, mode);
        TMediaPlayer player;
        player.setDeviceOptions(MciOptions{}); // the device's own sinks: the sound server's
        QCOMPARE(fixtures::openFailure(player, m_tone), QString());
        const int length = player.Length();
        player.Play();
        QCOMPARE(player.Error(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(player.Position() >= playedMs, 5000);
        const int before = player.Position();
        if (button == btStop)
            player.Stop();
        else
            player.Pause();
        QCOMPARE(player.Error(), 0);
        QCOMPARE(int(player.Mode()), mode);
        const int halted = player.Position();
        qInfo("played to %d ms, halted at %d ms of %d ms", before, halted, length);
        QVERIFY2(halted >= before && halted < length, qPrintable(QString::number(halted)));
        // The output is halted: the position stands, whoever asks and however often.
        for (int i = 0; i < 10; ++i) {
            QTest::qWait(30);
            QCOMPARE(player.PeekPosition(), halted);
        }
        player.Play();
        QCOMPARE(player.Error(), 0);
        QVERIFY(player.Position() >= halted);
        QTRY_VERIFY_WITH_TIMEOUT(player.Position() > halted + 100, 5000);
        player.Close();
    }
};

QTEST_MAIN(TestSoundOutputPosition)
#include "tst_soundoutputposition.moc"
