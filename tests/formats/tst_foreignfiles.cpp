// Files as people have them, written by ffmpeg and sox: every one opens within the bound with
// its length right, plays with the position moving at real speed, and a movie shows its
// picture. Rows whose end matters (the WAVs that GStreamer's own parser would end at once, the
// MIDI song with a tempo change) play to the end: the end comes at the length, not before.
#include "ForeignCorpus.h"
#include "MediaFixtures.h"
#include "PlayerProbe.h"
#include "media/TMediaPlayer.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <cmath>

namespace {

constexpr int kPlayMs = 1000;
constexpr int kEndSlackMs = 3000;
constexpr double kLengthTolerance = 5.0; // per cent

bool onX()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

} // namespace

class TestForeignFiles : public QObject {
    Q_OBJECT

    MciOptions m_options;

private:
    // The movie's window shows the test card: many colours, not black.
    static void showsPicture(const QString& fileName)
    {
        QPointer<QWidget> window = probe::movieWindow(fileName);
        QVERIFY2(window && window->isVisible(), "no window for the movie");
        const int colours = probe::colourCount(probe::shownPicture(window));
        QVERIFY2(colours >= 4, qPrintable(QStringLiteral("%1 colours").arg(colours)));
    }

    // Plays a while: the position keeps up with the clock, within a poll step or two.
    static void movesAtRealSpeed(TMediaPlayer& player)
    {
        const probe::Trace trace = probe::follow(player, kPlayMs);
        QVERIFY2(!trace.ended, "playback ended at once");
        QVERIFY(!trace.backwards);
        const int moved = trace.positions.last();
        const auto limits = QStringLiteral("moved %1 ms in %2 ms").arg(moved).arg(trace.elapsedMs);
        QVERIFY2(moved >= trace.elapsedMs * 6 / 10, qPrintable(limits));
        QVERIFY2(moved <= trace.elapsedMs * 13 / 10 + 200, qPrintable(limits));
    }

    static void playsToItsEnd(TMediaPlayer& player)
    {
        const int length = player.Length();
        const probe::Trace trace = probe::follow(player, length + kEndSlackMs);
        QVERIFY2(trace.ended, "playback did not reach its end");
        QVERIFY(!trace.backwards);
        QCOMPARE(player.Position(), length);
        const auto spent =
            QStringLiteral("ended after %1 ms of %2").arg(trace.elapsedMs).arg(length);
        QVERIFY2(trace.elapsedMs >= length * 8 / 10, qPrintable(spent));
        // At its end, play starts again from the beginning.
        player.Play();
        probe::pump(probe::kPollMs * 4);
        QCOMPARE(player.Mode(), mpPlaying);
        QVERIFY2(player.Position() < 500, qPrintable(QString::number(player.Position())));
        player.Stop();
    }

private Q_SLOTS:
    // Sound goes to a fakesink in time; pictures go to the sink the device picks for X, so
    // that a movie really reaches its window.
    void init()
    {
        const QString video = onX() ? QString() : QStringLiteral("fakesink sync=true");
        m_options = fixtures::silentSinks(true, video);
    }

    void playsAsMade_data()
    {
        QTest::addColumn<int>("index");
        const QList<foreign::Entry> entries = foreign::entries();
        for (int i = 0; i < entries.size(); ++i)
            QTest::newRow(qPrintable(entries[i].name)) << i;
    }

    void playsAsMade()
    {
        QFETCH(int, index);
        const foreign::Entry entry = foreign::entries().at(index);
        QString error;
        const QString file = foreign::fileFor(entry, &error);
        QVERIFY2(!file.isEmpty(), qPrintable(QStringLiteral("not made: ") + error));

        TMediaPlayer player;
        player.setDeviceOptions(m_options);
        QElapsedTimer clock;
        clock.start();
        const QString failure = probe::openFailure(player, file);
        const qint64 openMs = clock.elapsed();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        const int length = player.Length();
        const double lengthError = 100.0 * (length - entry.ms) / entry.ms;
        qInfo("%-32s open %4lld ms, length %7d ms, error %+.2f %%", qPrintable(entry.name), openMs,
              length, lengthError);
        QVERIFY2(std::abs(lengthError) <= kLengthTolerance, qPrintable(QString::number(length)));

        player.Play();
        if (entry.toEnd) {
            playsToItsEnd(player);
            return;
        }
        movesAtRealSpeed(player);
        if (entry.video && onX())
            showsPicture(QFileInfo(file).fileName());
        player.Stop();
    }
};

QTEST_MAIN(TestForeignFiles)
#include "tst_foreignfiles.moc"
