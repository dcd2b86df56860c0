// WAVs in codecs other than PCM, as ffmpeg writes them, on the player's real path: each plays
// to its end with its whole sound (the samples that reach the output are counted and must not
// be silence) and its true length. A codec that no installed decoder takes is refused by name
// and number, not called damaged.
#include "DecoderOff.h"
#include "ForeignCorpus.h"
#include "MediaFixtures.h"
#include "PlayerProbe.h"
#include "media/TMediaPlayer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kOutputRate = 8000;
constexpr int kToneMs = 2000;

QByteArray wavWithTag(int tag)
{
    QByteArray bytes = QByteArray("RIFF\x2c\x01\x00\x00WAVEfmt \x10\x00\x00\x00", 20);
    const char fmt[] = {char(tag & 0xFF), char(tag >> 8), 1, 0, 0x40, 0x1F, 0, 0,
                        0x40, 0x1F, 0, 0, 1, 0, 8, 0};
    bytes.append(fmt, sizeof fmt);
    bytes.append(QByteArray("data\x00\x01\x00\x00", 8));
    return bytes + QByteArray(256, '\x55');
}

} // namespace

class TestWavCodecs : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString made(const QString& codec)
    {
        const QString name = QStringLiteral("codec-%1.wav").arg(codec);
        const QString recipe =
            QStringLiteral("ffmpeg -f lavfi -i sine=f=440:r=8000:d=2 -ac 1 -c:a %1 %2")
                .arg(codec, QStringLiteral("%1"));
        QString error;
        const QString path = foreign::fileFor({name, recipe, kToneMs, false, true}, &error);
        if (path.isEmpty())
            qWarning("%s", qPrintable(error));
        return path;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void playsWithItsSound_data()
    {
        QTest::addColumn<QString>("codec");
        QTest::newRow("GSM 6.10") << QStringLiteral("gsm_ms");
        QTest::newRow("Microsoft ADPCM") << QStringLiteral("adpcm_ms");
        QTest::newRow("IMA ADPCM") << QStringLiteral("adpcm_ima_wav");
        QTest::newRow("A-law") << QStringLiteral("pcm_alaw");
    }

    void playsWithItsSound()
    {
        QFETCH(QString, codec);
        const QString file = made(codec);
        QVERIFY2(!file.isEmpty(), "ffmpeg could not write the file");
        const QString output = m_dir.filePath(codec + QStringLiteral(".pcm"));
        TMediaPlayer player;
        player.setDeviceOptions(fixtures::recordingTo(output, kOutputRate));
        const QString failure = probe::openFailure(player, file);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY2(std::abs(player.Length() - kToneMs) <= kToneMs / 20,
                 qPrintable(QString::number(player.Length())));
        player.Play();
        QVERIFY(probe::follow(player, 10000).ended);
        QCOMPARE(player.Position(), player.Length());
        player.Close(); // the file sink has written all

        QFile pcm(output);
        QVERIFY(pcm.open(QIODevice::ReadOnly));
        const QByteArray sound = pcm.readAll();
        const qint64 soundMs = sound.size() / 2 * 1000 / kOutputRate;
        const double level = fixtures::loudness(sound) * 32768.0; // in sample units
        qInfo("%s: %lld ms of sound at level %.0f", qPrintable(codec), soundMs, level);
        QVERIFY2(std::abs(soundMs - kToneMs) <= kToneMs / 20, qPrintable(QString::number(soundMs)));
        QVERIFY2(level > 1000, "silence"); // the tone is at half scale
    }

    void refusesACodecByName_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("decoderOff");
        QTest::addColumn<QString>("named");
        QTest::newRow("GSM 6.10, decoder not installed")
            << QString() << QStringLiteral("gsmdec avdec_gsm_ms") << QStringLiteral("GSM");
        QTest::newRow("a codec nobody knows") << QStringLiteral("0x1234") << QString()
                                              << QStringLiteral("(WAV codec 0x1234)");
    }

    void refusesACodecByName()
    {
        QFETCH(QString, file);
        QFETCH(QString, decoderOff);
        QFETCH(QString, named);
        QString path = file.isEmpty() ? made(QStringLiteral("gsm_ms")) : m_dir.filePath(file);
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
#include "TestWavCodecs.moc"
