// The progress display: the bar and the percentage from the device's position and length.
#include "StartedSession.h"

#include "main_window/TForm1.h"
#include "playback/Progress.h"

#include <QTest>

#include <memory>

using namespace apptest;

// arithmetic() tests the two formulas alone; the other tests go through a real player and read the
// bar and label on Form1.
class TestProgress : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { m_session = std::make_unique<StartedSession>(); }
    void cleanup() { m_session.reset(); }

    void arithmetic_data();
    void arithmetic();
    void noDeviceLeavesTheDisplay();
    void openedFileShowsItsStart();
    void playedToItsEnd();
    void failedOpenLeavesTheDisplay();

private:
    TMediaPlayer* player() const { return Form1->MediaPlayer1; }
    // Refreshes the display directly. Timer1Timer can't stand in for it, as it changes nothing
    // unless the player is playing.
    void update() { apptest::progress().updategauge(player(), Form1->Gauge1, Form1->Label2); }

    std::unique_ptr<StartedSession> m_session;
};

// Results are cut, not rounded, so a full bar and 100% appear only at the very end: 999 of 1000
// gives 254.7, shown as 254, and 99%.
void TestProgress::arithmetic_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("progress");
    QTest::addColumn<qint64>("percent");
    QTest::newRow("start") << 0 << 1000 << 0 << qint64(0);
    QTest::newRow("half, 127.5 truncated") << 500 << 1000 << 127 << qint64(50);
    QTest::newRow("99.9 percent") << 999 << 1000 << 254 << qint64(99);
    QTest::newRow("one short of the end") << 99999 << 100000 << 254 << qint64(99);
    QTest::newRow("end") << 1000 << 1000 << 255 << qint64(100);
    QTest::newRow("a third") << 1 << 3 << 85 << qint64(33);
    // 2147483647 is the largest 32-bit int, and 2000000000 times 255 is far beyond it, so the
    // product needs a wider type.
    QTest::newRow("long medium") << 2000000000 << 2147483647 << 237 << qint64(93);
    QTest::newRow("empty medium") << 0 << 0 << 0 << qint64(0);
    // A length of 0 must give 0 instead of a division by zero, whatever the position.
    QTest::newRow("empty medium, position past it") << 40 << 0 << 0 << qint64(0);
}

void TestProgress::arithmetic()
{
    QFETCH(int, position);
    QFETCH(int, length);
    QFETCH(int, progress);
    QFETCH(qint64, percent);
    QCOMPARE(gaugeprogress(position, length, 255), progress);
    QCOMPARE(gaugepercent(position, length), percent);
}

// 77 and "30%" are markers: with no device, neither the direct update nor the timer may overwrite
// them.
void TestProgress::noDeviceLeavesTheDisplay()
{
    Form1->Gauge1->setProgress(77);
    Form1->Label2->setCaption(QStringLiteral("30%"));
    update();
    apptest::progress().Timer1Timer(nullptr);
    QCOMPARE(Form1->Gauge1->Progress(), 77);
    QCOMPARE(Form1->Label2->Caption(), QStringLiteral("30%"));
}

void TestProgress::openedFileShowsItsStart()
{
    QVERIFY(Form1->Label2->Caption().isEmpty()); // nothing until the first update
    // A stale value, so that the "0%" below can only come from the open itself.
    Form1->Label2->setCaption(QStringLiteral("42%"));
    apptest::opening().letsopen(m_session->wav(QStringLiteral("start.wav")), player());
    QCOMPARE(Form1->Gauge1->Progress(), 0);
    QCOMPARE(Form1->Label2->Caption(), QStringLiteral("0%"));
}

// A file that played to its end reads full; the enabled set stays as play left it, and stop
// then play starts it again from the beginning.
void TestProgress::playedToItsEnd()
{
    apptest::opening().letsopen(m_session->wav(QStringLiteral("short.wav"), 300), player());
    player()->Click(btPlay);
    QVERIFY(QTest::qWaitFor([this] { return player()->Mode() != mpPlaying; }, 10000));
    // Needed because the timer ignores a player that has stopped; without it the display could lag
    // short of the end.
    update();
    QCOMPARE(Form1->Gauge1->Progress(), 255);
    QCOMPARE(Form1->Label2->Caption(), QStringLiteral("100%"));
    QCOMPARE(player()->EnabledButtons(), 388);

    Form1->Gauge1->setProgress(3);
    apptest::progress().Timer1Timer(nullptr); // not playing: nothing changes
    QCOMPARE(Form1->Gauge1->Progress(), 3);

    // Stop comes first because play doesn't respond at 388; stop enables it again.
    player()->Click(btStop);
    player()->Click(btPlay);
    QCOMPARE(player()->Mode(), mpPlaying);
    QVERIFY(player()->Position() < player()->Length());
    apptest::progress().Timer1Timer(nullptr);
    // The timer now updates again, so the label has left the 100% of the first run.
    QVERIFY(Form1->Label2->Caption() != QStringLiteral("100%"));
}

void TestProgress::failedOpenLeavesTheDisplay()
{
    apptest::opening().letsopen(m_session->wav(QStringLiteral("tone.wav"), 5000), player());
    player()->Click(btPlay);
    // At 250 of 5000 ms the bar reads 12 of 255, so the progress check below can't fail on a value
    // cut to 0.
    QVERIFY(QTest::qWaitFor([this] { return player()->Position() > 250; }, 10000));
    player()->Click(btStop);
    update();
    const int progress = Form1->Gauge1->Progress();
    const QString label = Form1->Label2->Caption();
    QVERIFY(progress > 0);
    QVERIFY(!apptest::opening().tryopen(m_session->path(QStringLiteral("gone.wav")), player()));
    // One error window only: tryopen() reports the failure and stops there, where letsopen() would
    // go on to the fallback and show a second.
    QCOMPARE(m_session->recorder().count(QStringLiteral("TForm5")), 1);
    QCOMPARE(Form1->Gauge1->Progress(), progress);
    QCOMPARE(Form1->Label2->Caption(), label);
}

QTEST_MAIN(TestProgress)
#include "tst_progress.moc"
