// Files on a share that stops answering or fails, served by a real FUSE file system: the
// window never waits on a read. An open gives up at its bound with "took too long", Stop and
// Close come back within half a second while a read hangs, a read that fails is reported as
// such (not as the end of the file) and Play tries again from where it stopped, and whatever
// an abandoned worker held goes when its read returns at last.
#include "HungShare.h"
#include "MediaFixtures.h"
#include "ShareTestMain.h"
#include "Timed.h"
#include "media/TMediaPlayer.h"
#include "media/base/BoundedStep.h"
#include "media/base/MciResults.h"
#include "media/gst/SessionEnd.h"

#include <QTest>

namespace {

constexpr int kTimedOut = int(MciCode::OpenTimedOut);
constexpr int kReadFailed = int(MciCode::ReadFailed);
constexpr int kSongMs = 20000;
// Scheduling on a busy machine: a bound is kept when the wait ends within this much after it.
constexpr qint64 kMarginMs = 400;

using fixtures::timed;

} // namespace

class TestHungShare : public QObject {
    Q_OBJECT

    HungShare m_share;

    // The share answers again after `afterMs`, on a thread of its own: the UI thread may be
    // the one that waits.
    using Wake = HungShare::Wake;

    // Everything the abandoned workers held is gone once the share answers: the file is
    // closed as often as it was opened, and no worker or teardown is left running.
    void everythingLetGo(const QString& name)
    {
        m_share.release();
        QTRY_COMPARE_WITH_TIMEOUT(BoundedStep::pending(), 0, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(SessionEnd::pending(), 0, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(m_share.count(QStringLiteral("release"), name),
                                  m_share.count(QStringLiteral("open"), name), 15000);
    }

    // Playing, until a read of the file blocks.
    void playUntilBlocked(TMediaPlayer& player, const QString& name)
    {
        player.FileName = m_share.sharedPath(name);
        player.Open();
        player.Play();
        QTRY_VERIFY_WITH_TIMEOUT(player.PeekPosition() > 300, 10000);
        m_share.setRule(name, QStringLiteral("hang"), 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_share.count(QStringLiteral("blocked"), name) > 0, 20000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_share.start());
        QVERIFY(fixtures::writeWav(m_share.sourcePath(QStringLiteral("song.wav")), kSongMs));
        QVERIFY(fixtures::makeMp3(m_share.sourcePath(QStringLiteral("song.mp3")), kSongMs));
    }

    void files_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("wav") << QStringLiteral("song.wav");
        QTest::newRow("mp3") << QStringLiteral("song.mp3");
    }

    // Not one read answers: the open fails within its bound, as any open that takes too long,
    // and the player is closed at once.
    void openOnHungShare_data() { files_data(); }
    void openOnHungShare()
    {
        QFETCH(QString, name);
        m_share.setRule(name, QStringLiteral("hang"), 0);
        const Wake wake(m_share);
        MciOptions options = fixtures::silentSinks();
        options.openBoundMs = 1500;
        auto player = std::make_unique<TMediaPlayer>();
        player->setDeviceOptions(options);
        QString text;
        const qint64 openMs = timed(
            "open", [&] { text = fixtures::openFailure(*player, m_share.sharedPath(name)); });
        QVERIFY2(openMs < options.openBoundMs + kMarginMs, qPrintable(QString::number(openMs)));
        QCOMPARE(player->Error(), kTimedOut);
        QVERIFY(text.contains(QStringLiteral("too long")));
        const qint64 closeMs = timed("close", [&] { player.reset(); });
        QVERIFY2(closeMs < MciOptions::kCommandBoundMs + kMarginMs,
                 qPrintable(QString::number(closeMs)));
        everythingLetGo(name);
    }

    // A share that is slow but answers within the bound: the file opens and plays.
    void slowShareOpens_data() { files_data(); }
    void slowShareOpens()
    {
        QFETCH(QString, name);
        m_share.setRule(name, QStringLiteral("hang"), 0);
        const Wake wake(m_share, 1000);
        TMediaPlayer player;
        player.setDeviceOptions(fixtures::silentSinks());
        QCOMPARE(fixtures::openFailure(player, m_share.sharedPath(name)), QString());
        QCOMPARE(player.Error(), 0);
        player.Play();
        QTRY_VERIFY_WITH_TIMEOUT(player.PeekPosition() > 300, 10000);
    }

    // The share stops answering while the file plays: Stop, Play, Stop again and Close each
    // give the window back within the command's bound.
    void stopWhileReadHangs_data() { files_data(); }
    void stopWhileReadHangs()
    {
        QFETCH(QString, name);
        auto player = std::make_unique<TMediaPlayer>();
        player->setDeviceOptions(fixtures::silentSinks());
        playUntilBlocked(*player, name);
        const Wake wake(m_share);
        const qint64 limit = MciOptions::kCommandBoundMs + kMarginMs;
        const qint64 stopMs = timed("stop", [&] { player->Stop(); });
        QVERIFY2(stopMs < limit, qPrintable(QString::number(stopMs)));
        QCOMPARE(player->Mode(), mpStopped);
        const qint64 rewindMs = timed("rewind", [&] { player->Rewind(); });
        QVERIFY2(rewindMs < limit, qPrintable(QString::number(rewindMs)));
        const qint64 closeMs = timed("close", [&] { player->Close(); });
        QVERIFY2(closeMs < limit, qPrintable(QString::number(closeMs)));
        const qint64 endMs = timed("end", [&] { player.reset(); });
        QVERIFY2(endMs < limit, qPrintable(QString::number(endMs)));
        everythingLetGo(name);
    }

    // Reads fail from a third of the file on: playback stops there with "could not be read"
    // (no end of the file, no position at the end), Play tries again from there and fails the
    // same way while the share fails, and plays on to the end once it reads again.
    void readErrorIsNoEnd_data() { files_data(); }
    void readErrorIsNoEnd()
    {
        QFETCH(QString, name);
        TMediaPlayer player;
        player.setDeviceOptions(fixtures::silentSinks(false));
        player.FileName = m_share.sharedPath(name);
        player.Open();
        const qint64 size = QFileInfo(m_share.sourcePath(name)).size();
        m_share.setRule(name, QStringLiteral("eio"), size / 3);
        player.Play();
        QTRY_COMPARE_WITH_TIMEOUT(player.PeekMode(), mpStopped, 15000);
        QCOMPARE(player.Error(), kReadFailed);
        // Everything before the failing part is heard: the reads that reach it give what lies
        // before it, and what was read before the failure plays out.
        const int stoppedAt = player.PeekPosition();
        const int failsAt = player.PeekLength() / 3;
        qInfo("stopped at %d ms of %d, the reads fail from %d ms", stoppedAt, player.PeekLength(),
              failsAt);
        QVERIFY2(stoppedAt > failsAt - kMarginMs - 200 && stoppedAt <= failsAt + 100,
                 qPrintable(QString::number(stoppedAt)));
        player.Play(); // still failing: stops again, no further than before
        QTRY_COMPARE_WITH_TIMEOUT(player.PeekMode(), mpStopped, 15000);
        QCOMPARE(player.Error(), kReadFailed);
        QVERIFY(player.PeekPosition() <= stoppedAt + 500);
        m_share.release();
        player.Play();
        QCOMPARE(player.Error(), 0);
        QVERIFY(player.PeekPosition() >= stoppedAt - 500);
        QTRY_COMPARE_WITH_TIMEOUT(player.PeekMode(), mpStopped, 15000);
        QCOMPARE(player.Error(), 0);
        QCOMPARE(player.PeekPosition(), player.PeekLength());
    }

    void cleanupTestCase()
    {
        m_share.release();
        QTRY_COMPARE_WITH_TIMEOUT(BoundedStep::pending(), 0, 15000);
    }
};

int main(int argc, char** argv)
{
    return runOnShare<TestHungShare>(argc, argv);
}

#include "tst_hungshare.moc"
