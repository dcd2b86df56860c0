// No broken or hostile file can hurt the player: truncated files of every type, random bytes
// under every extension, empty files, files whose content is another type than their name
// says, folders, FIFOs, unreadable files and very long paths either play (where the content
// is fine) or fail with a text that says why. None crashes, none holds the thread longer than
// the open's bound, none leaves a device or threads behind, and a good file plays right after.
#include "BadFiles.h"
#include "DecoderOff.h"
#include "FormatCorpus.h"
#include "MediaFixtures.h"
#include "PlayerProbe.h"
#include "media/TMediaPlayer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <unistd.h>
#include <vector>

using corpus::Kind;

namespace {

constexpr int kMarginMs = 1500; // start-up of a pipeline on a loaded machine, sanitizers on
constexpr int kSettleMs = 3000;
const QString kUnknown = QStringLiteral("Unknown error code");

} // namespace

class TestBadInput : public QObject {
    Q_OBJECT

private:
    MciOptions m_options;
    QTemporaryDir m_dir;
    QString m_good; // a short tone that must play after every bad file
    int m_baselineThreads = 0;

    // The good file opens and plays to its end on the same player.
    void goodFilePlaysAfter(TMediaPlayer& player)
    {
        const QString failure = probe::openFailure(player, m_good);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        player.Play();
        QVERIFY(probe::follow(player, 5000).ended);
        QCOMPARE(player.Position(), player.Length());
    }

    // words: the causes that the text may name, separated by "|".
    static void checkFailure(TMediaPlayer& player, const QString& text, const QString& words)
    {
        QVERIFY2(!text.isEmpty(), "the file opened");
        const QStringList causes = words.split(QLatin1Char('|'));
        QVERIFY2(std::any_of(causes.begin(), causes.end(),
                             [&](const QString& cause) { return text.contains(cause); }),
                 qPrintable(text));
        QVERIFY(text != kUnknown);
        QCOMPARE(player.ErrorMessage(), text);
        QVERIFY(player.Error() != 0);
        QCOMPARE(player.DeviceID(), 0);
        QCOMPARE(player.Mode(), mpNotReady);
    }

    static void checkPlays(TMediaPlayer& player, const QString& text)
    {
        QVERIFY2(text.isEmpty(), qPrintable(text));
        QVERIFY(player.DeviceID() != 0);
        QVERIFY(player.Length() >= 0);
        player.Play();
        const probe::Trace trace = probe::follow(player, 300);
        QVERIFY2(!trace.backwards, qPrintable(probe::positionsText(trace)));
        QVERIFY(trace.ended || trace.positions.last() > 0);
        player.Stop();
    }

    void checkNoThreadsLeft()
    {
        const int threads = probe::settleThreads(m_baselineThreads, kSettleMs);
        QVERIFY2(threads <= m_baselineThreads,
                 qPrintable(QStringLiteral("%1 threads (%2), %3 before")
                                .arg(threads)
                                .arg(probe::threadNames())
                                .arg(m_baselineThreads)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_options = fixtures::silentSinks();
        m_good = m_dir.filePath(QStringLiteral("good tone.wav"));
        QVERIFY(corpus::writeBytes(m_good, corpus::wavBytes(300)));
        // Every type once, so that GStreamer's lasting threads and plugins are counted in.
        const QStringList warmUp = badfiles::warmUp(m_dir.path());
        QVERIFY(!warmUp.isEmpty());
        for (const QString& file : warmUp) {
            TMediaPlayer player;
            player.setDeviceOptions(m_options);
            QVERIFY2(probe::openFailure(player, file).isEmpty(), qPrintable(file));
            player.Play();
            probe::follow(player, 200);
        }
        m_baselineThreads = probe::settleThreads(0, kSettleMs);
        qInfo("threads after warming up: %d (%s)", m_baselineThreads,
              qPrintable(probe::threadNames()));
    }

    void init() { m_options = fixtures::silentSinks(); }

    void badFileFailsCleanlyOrPlays_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("words"); // empty: the file plays
        for (const badfiles::Case& c : badfiles::makeAll(m_dir.path()))
            QTest::newRow(qPrintable(c.tag)) << c.path << c.words;
    }

    void badFileFailsCleanlyOrPlays()
    {
        QFETCH(QString, file);
        QFETCH(QString, words);
        {
            TMediaPlayer player;
            player.setDeviceOptions(m_options);
            QElapsedTimer clock;
            clock.start();
            const QString text = probe::openFailure(player, file);
            const qint64 openMs = clock.elapsed();
            qInfo("%lld ms: %s", openMs, text.isEmpty() ? "plays" : qPrintable(text));
            QVERIFY2(openMs < m_options.openBoundMs + kMarginMs,
                     qPrintable(QString::number(openMs)));
            if (words.isEmpty())
                checkPlays(player, text);
            else
                checkFailure(player, text, words);
            if (QTest::currentTestFailed())
                return;
            goodFilePlaysAfter(player);
        }
        checkNoThreadsLeft();
    }

    // A decoder that is not installed is named in the text; once it is back, the file plays.
    void missingDecoderIsNamed_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("decoder");
        QTest::addColumn<QString>("words");
        QTest::newRow("wma") << int(Kind::Wma) << "avdec_wmav2"
                             << "Windows Media";
        QTest::newRow("mp3") << int(Kind::Mp3) << "mpg123audiodec,avdec_mp3,avdec_mp3float"
                             << "MPEG";
    }

    void missingDecoderIsNamed()
    {
        QFETCH(int, kind);
        QFETCH(QString, decoder);
        QFETCH(QString, words);
        const QString file = m_dir.filePath(QStringLiteral("needs decoder") +
                                            corpus::extension(Kind(kind)));
        QVERIFY(corpus::make(Kind(kind), file, 500));
        TMediaPlayer player;
        player.setDeviceOptions(m_options);
        {
            std::vector<std::unique_ptr<DecoderOff>> off;
            for (const QString& name : decoder.split(QLatin1Char(',')))
                off.push_back(std::make_unique<DecoderOff>(qPrintable(name)));
            const QString text = probe::openFailure(player, file);
            qInfo() << text;
            checkFailure(player, text, QStringLiteral("decoder"));
            QVERIFY2(text.contains(words), qPrintable(text));
        }
        const QString again = probe::openFailure(player, file);
        QVERIFY2(again.isEmpty(), qPrintable(again));
    }
};

// The MIDI synthesiser renders with OpenMP, whose worker threads wait for their creator's next
// song by design. OpenMP reads its settings when it loads, before main, so the test starts
// itself again with one rendering thread: the thread count then shows what a file leaves.
int main(int argc, char** argv)
{
    if (qgetenv("OMP_NUM_THREADS") != "1") {
        qputenv("OMP_NUM_THREADS", "1");
        ::execv("/proc/self/exe", argv);
    }
    QApplication app(argc, argv);
    TestBadInput test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_badinput.moc"
