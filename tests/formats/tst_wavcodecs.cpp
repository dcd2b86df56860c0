// WAVs in codecs other than PCM, as ffmpeg writes them, on the player's real path: each plays
// to its end with its whole sound (the samples that reach the output are counted and must not
// be silence) and its true length, at two lengths (a GSM 6.10 file of 3 s holds an odd number
// of its 65-byte blocks, of 2 s an even one), both into a recording sink and through a real
// sound server (a PulseAudio of the test's own with a null sink, whose monitor is recorded). A
// codec that no installed decoder takes is refused by name and number, not called damaged.
#include "DecoderOff.h"
#include "ForeignCorpus.h"
#include "MediaFixtures.h"
#include "PlayerProbe.h"
#include "SoundServer.h"
#include "media/TMediaPlayer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kOutputRate = 8000;

QByteArray wavWithTag(int tag)
{
    QByteArray bytes = QByteArray("RIFF\x2c\x01\x00\x00WAVEfmt \x10\x00\x00\x00", 20);
    const char fmt[] = {
        char(tag & 0xFF), char(tag >> 8), 1, 0, 0x40, 0x1F, 0, 0, 0x40, 0x1F, 0, 0, 1, 0, 8, 0};
    bytes.append(fmt, sizeof fmt);
    bytes.append(QByteArray("data\x00\x01\x00\x00", 8));
    return bytes + QByteArray(256, '\x55');
}

} // namespace

class TestWavCodecs : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<SoundServer> m_server; // started by the first test that needs it

    QString made(const QString& codec, int ms)
    {
        const QString name = QStringLiteral("codec-%1-%2ms.wav").arg(codec).arg(ms);
        const QString recipe = QStringLiteral(
                                   "ffmpeg -f lavfi -i sine=f=440:r=8000:d=%1 -ac 1 -c:a %2 %3")
                                   .arg(ms / 1000.0)
                                   .arg(codec, QStringLiteral("%1"));
        QString error;
        const QString path = foreign::fileFor({name, recipe, ms, false, true}, &error);
        if (path.isEmpty())
            qWarning("%s", qPrintable(error));
        return path;
    }

    // Opens the file of this codec and length in player; the length it shows is the file's.
    void openMade(TMediaPlayer& player, const QString& codec, int ms)
    {
        const QString file = made(codec, ms);
        QVERIFY2(!file.isEmpty(), "ffmpeg could not write the file");
        const QString failure = probe::openFailure(player, file);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY2(std::abs(player.Length() - ms) <= ms / 20,
                 qPrintable(QString::number(player.Length())));
    }

    static void playToTheEnd(TMediaPlayer& player)
    {
        player.Play();
        QVERIFY(probe::follow(player, 10000).ended);
        QCOMPARE(player.Position(), player.Length());
    }

    static void codecTable()
    {
        QTest::addColumn<QString>("codec");
        QTest::addColumn<int>("ms");
        const QList<QPair<const char*, QString>> codecs{
            {"GSM 6.10", QStringLiteral("gsm_ms")},
            {"Microsoft ADPCM", QStringLiteral("adpcm_ms")},
            {"IMA ADPCM", QStringLiteral("adpcm_ima_wav")},
            {"A-law", QStringLiteral("pcm_alaw")}};
        for (const auto& [name, codec] : codecs) {
            for (int ms : {2000, 3000})
                QTest::addRow("%s, %d ms", name, ms) << codec << ms;
        }
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void playsWithItsSound_data() { codecTable(); }

    void playsWithItsSound()
    {
        QFETCH(QString, codec);
        QFETCH(int, ms);
        const QString output = m_dir.filePath(QStringLiteral("%1-%2.pcm").arg(codec).arg(ms));
        TMediaPlayer player;
        player.setDeviceOptions(fixtures::recordingTo(output, kOutputRate));
        openMade(player, codec, ms);
        if (QTest::currentTestFailed())
            return;
        playToTheEnd(player);
        player.Close(); // the file sink has written all

        QFile pcm(output);
        QVERIFY(pcm.open(QIODevice::ReadOnly));
        const QByteArray sound = pcm.readAll();
        const qint64 soundMs = sound.size() / 2 * 1000 / kOutputRate;
        const double level = fixtures::loudness(sound) * 32768.0; // in sample units
        qInfo("%s: %lld ms of sound at level %.0f", qPrintable(codec), soundMs, level);
        QVERIFY2(std::abs(soundMs - ms) <= ms / 20, qPrintable(QString::number(soundMs)));
        QVERIFY2(level > 1000, "silence"); // the tone is at half scale
    }

    // The player picks its own sink, as on the desktop; the tone must be heard on the server's
    // monitor for nearly all of its length (the recording may miss its first milliseconds).
    void playsThroughTheSoundServer_data() { codecTable(); }

    void playsThroughTheSoundServer()
    {
        QFETCH(QString, codec);
        QFETCH(int, ms);
        if (!m_server)
            m_server = std::make_unique<SoundServer>();
        if (!m_server->available())
            QSKIP(qPrintable(m_server->why()));
        TMediaPlayer player;
        openMade(player, codec, ms);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(m_server->startRecording());
        playToTheEnd(player);
        probe::pump(500); // the sink's last buffers reach the monitor
        const QByteArray heard = m_server->stopRecording();
        const int heardMs = loudMs(heard, 0.02); // the tone's level is about 0.09
        qInfo("%s, %d ms: the tone heard for %d ms of %lld ms recorded", qPrintable(codec), ms,
              heardMs, heard.size() / 2 * 1000 / SoundServer::kRate);
        QVERIFY2(heardMs >= ms * 9 / 10 && heardMs <= ms + 200,
                 qPrintable(QString::number(heardMs)));
    }

    void refusesACodecByName_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("decoderOff");
        QTest::addColumn<QString>("named");
        QTest::newRow("GSM 6.10, decoder not installed")
            << QString() << QStringLiteral("gsmdec avdec_gsm_ms") << QStringLiteral("GSM");
        QTest::newRow("a codec nobody knows")
            << QStringLiteral("0x1234") << QString() << QStringLiteral("(WAV codec 0x1234)");
    }

    void refusesACodecByName()
    {
        QFETCH(QString, file);
        QFETCH(QString, decoderOff);
        QFETCH(QString, named);
        QString path = file.isEmpty() ? made(QStringLiteral("gsm_ms"), 2000) : m_dir.filePath(file);
        if (!file.isEmpty())
            QVERIFY(fixtures::writeBytes(path, wavWithTag(file.toInt(nullptr, 16))));
        std::vector<std::unique_ptr<DecoderOff>> off;
        for (const QString& name : decoderOff.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            off.push_back(std::make_unique<DecoderOff>(qPrintable(name)));
        TMediaPlayer player;
        player.setDeviceOptions(fixtures::silentSinks());
        const QString failure = probe::openFailure(player, path);
        QVERIFY2(failure.startsWith(
                     QLatin1String("A decoder needed to play this file is not installed: ")),
                 qPrintable(failure));
        QVERIFY2(failure.contains(named), qPrintable(failure));
        QVERIFY2(failure.contains(QLatin1String("WAV codec 0x")), qPrintable(failure));
        QCOMPARE(player.Error(), 259);
    }
};

QTEST_MAIN(TestWavCodecs)
#include "tst_wavcodecs.moc"
