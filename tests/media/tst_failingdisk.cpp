// Files on a disk going bad, served by a real FUSE file system whose reads fail with EIO from
// an offset to the end of the file, its tail included, before the file is opened: the open
// does not fail for the reads it could do without (tags at the tail), the file plays up to
// where its reads fail and stops there with "could not be read", and a file whose sound
// cannot be read at all still fails its open as unreadable.
#include "FormatCorpus.h"
#include "HungShare.h"
#include "MediaFixtures.h"
#include "ShareTestMain.h"
#include "media/TMediaPlayer.h"
#include "media/base/BoundedStep.h"

#include <QFileInfo>
#include <QTest>
#include <QtEndian>

namespace {

constexpr int kReadFailed = 266;
constexpr int kSongMs = 10000;
constexpr int kPadBytes = 64 * 1024;

// A WAV with a padding chunk of 64 KiB between its format and its sound, as some writers
// leave room for tags: the sound starts at kPaddedDataAt.
constexpr qint64 kPaddedDataAt = 36 + 8 + kPadBytes + 8;

QByteArray paddedWav(int milliseconds)
{
    QByteArray bytes = corpus::wavBytes(milliseconds);
    QByteArray pad("JUNK");
    pad.append(char(kPadBytes & 0xff)).append(char((kPadBytes >> 8) & 0xff));
    pad.append(char((kPadBytes >> 16) & 0xff)).append(char(0));
    pad.append(QByteArray(kPadBytes, '\0'));
    bytes.insert(36, pad);
    qToLittleEndian<quint32>(quint32(bytes.size() - 8), bytes.data() + 4);
    return bytes;
}

} // namespace

class TestFailingDisk : public QObject {
    Q_OBJECT

    HungShare m_share;

    qint64 sizeOf(const QString& name) const { return QFileInfo(m_share.sourcePath(name)).size(); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_share.start());
        QVERIFY(fixtures::writeWav(m_share.sourcePath(QStringLiteral("song.wav")), kSongMs));
        QVERIFY(fixtures::makeMp3(m_share.sourcePath(QStringLiteral("song.mp3")), kSongMs));
        QVERIFY(fixtures::makeAvi(m_share.sourcePath(QStringLiteral("movie.avi")), kSongMs));
        QVERIFY(fixtures::writeBytes(m_share.sourcePath(QStringLiteral("padded.wav")),
                                     paddedWav(kSongMs)));
    }

    void cleanup() { m_share.release(); }

    // Reads fail from `percent` of the file to its end: the open succeeds, playback stops
    // with the read failure within a few hundred milliseconds of that point, and no further
    // on a second try. A movie's index at the tail cannot be read, so the demuxer scans the
    // file for its frames instead, up to the failure: its length is what can be read of it.
    void playsUpToTheFailure_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("percent");
        QTest::newRow("wav from 30 %") << QStringLiteral("song.wav") << 30;
        QTest::newRow("wav from 90 %") << QStringLiteral("song.wav") << 90;
        QTest::newRow("mp3 from 30 %") << QStringLiteral("song.mp3") << 30;
        QTest::newRow("avi from 50 %") << QStringLiteral("movie.avi") << 50;
    }
    void playsUpToTheFailure()
    {
        QFETCH(QString, name);
        QFETCH(int, percent);
        m_share.setRule(name, QStringLiteral("eio"), sizeOf(name) * percent / 100);
        TMediaPlayer player;
        player.setDeviceOptions(fixtures::silentSinks(false));
        QCOMPARE(fixtures::openFailure(player, m_share.sharedPath(name)), QString());
        QCOMPARE(player.Error(), 0);
        const int failsAt = kSongMs * percent / 100;
        const int length = player.Length();
        QVERIFY2(length > failsAt - 600, qPrintable(QString::number(length)));
        player.Play();
        QCOMPARE(player.Error(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(player.PeekMode(), mpStopped, 15000);
        QCOMPARE(player.Error(), kReadFailed);
        const int stoppedAt = player.PeekPosition();
        qInfo("stopped at %d ms of %d, the reads fail from %d ms", stoppedAt, length, failsAt);
        // A movie's bytes are not spread evenly over its time.
        QVERIFY2(stoppedAt > failsAt - 600 && stoppedAt <= failsAt + 300,
                 qPrintable(QString::number(stoppedAt)));
        player.Play(); // the disk still fails: the same stop, no further
        QTRY_COMPARE_WITH_TIMEOUT(player.PeekMode(), mpStopped, 15000);
        QCOMPARE(player.Error(), kReadFailed);
        QVERIFY(player.PeekPosition() <= stoppedAt + 500);
    }

    // Nothing of the sound can be read: that is no file that opens and ends at once, but one
    // that could not be read.
    void unreadableSoundFailsTheOpen_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("from");
        QTest::newRow("wav, every byte") << QStringLiteral("song.wav") << qint64{0};
        QTest::newRow("wav, all after the header") << QStringLiteral("song.wav") << qint64{44};
        QTest::newRow("mp3, every byte") << QStringLiteral("song.mp3") << qint64{0};
        // Its head reads well, so the type finder and the parser go on to the sound.
        QTest::newRow("padded wav, its sound") << QStringLiteral("padded.wav") << kPaddedDataAt;
    }
    void unreadableSoundFailsTheOpen()
    {
        QFETCH(QString, name);
        QFETCH(qint64, from);
        m_share.setRule(name, QStringLiteral("eio"), from);
        TMediaPlayer player;
        player.setDeviceOptions(fixtures::silentSinks(false));
        const QString text = fixtures::openFailure(player, m_share.sharedPath(name));
        QCOMPARE(player.Error(), kReadFailed);
        QCOMPARE(text, QStringLiteral("The file could not be read."));
    }

    void cleanupTestCase()
    {
        m_share.release();
        QTRY_COMPARE_WITH_TIMEOUT(BoundedStep::pending(), 0, 15000);
    }
};

int main(int argc, char** argv)
{
    return runOnShare<TestFailingDisk>(argc, argv);
}

#include "tst_failingdisk.moc"
