// A MIDI file on a machine without a soundfont: the open fails with a text that names the
// missing soundfont, leaves no device open, and a WAV file plays right after. The test runs
// with XDG_DATA_DIRS pointing at an empty folder, where the synthesiser looks for soundfonts.
#include "FormatCorpus.h"
#include "MediaFixtures.h"
#include "PlayerProbe.h"
#include "media/TMediaPlayer.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class TestNoSoundfont : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString shared = qEnvironmentVariable("XDG_DATA_DIRS");
        if (shared.isEmpty() || QDir(shared + QStringLiteral("/sounds/sf2")).exists())
            QSKIP("run with XDG_DATA_DIRS naming a folder without soundfonts");
    }

    void midiWithoutSoundfontSaysSo()
    {
        const QString song = m_dir.filePath(QStringLiteral("song.mid"));
        const QString tone = m_dir.filePath(QStringLiteral("tone.wav"));
        QVERIFY(corpus::make(corpus::Kind::Mid, song, 500));
        QVERIFY(corpus::make(corpus::Kind::Wav, tone, 300));
        TMediaPlayer player;
        player.setDeviceOptions(fixtures::silentSinks());
        const QString text = probe::openFailure(player, song);
        qInfo() << text;
        QVERIFY2(text.contains(QStringLiteral("soundfont"), Qt::CaseInsensitive), qPrintable(text));
        QCOMPARE(player.ErrorMessage(), text);
        QCOMPARE(player.DeviceID(), 0);

        const QString failure = probe::openFailure(player, tone);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        player.Play();
        QVERIFY(probe::follow(player, 3000).ended);
    }
};

QTEST_MAIN(TestNoSoundfont)
#include "tst_nosoundfont.moc"
