// The player buttons: which buttons respond after each click, and what each one does to the
// device behind them.
#include "StartedSession.h"

#include "main_window/TForm1.h"
#include "toolkit/TApplication.h"

#include <QTest>

#include <memory>

using namespace apptest;

class TestButtons : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { m_session = std::make_unique<StartedSession>(); }
    void cleanup() { m_session.reset(); }

    void enabledSetWalk();
    void backRewindsAndDisablesItself();
    void recordNeverRecords();
    void cancelledEjectChangesNothing();
    void buttonsWithNothingOpen();

private:
    TMediaPlayer* player() const { return Form1->MediaPlayer1; }
    // Opens a long tone, plays it and waits until it has really moved.
    void playLongTone();

    std::unique_ptr<StartedSession> m_session;
};

void TestButtons::playLongTone()
{
    apptest::opening().letsopen(m_session->wav(QStringLiteral("long.wav"), 5000), player());
    player()->Click(btPlay);
    // Far enough for the bar to show it: 250 ms of 5 s is 12 of 255.
    QVERIFY(QTest::qWaitFor([this] { return player()->Position() > 250; }, 10000));
}

void TestButtons::enabledSetWalk()
{
    QCOMPARE(player()->EnabledButtons(), 384);
    m_session->recorder().choose({m_session->wav(QStringLiteral("walk.wav"), 5000)});
    player()->Click(btEject);
    QCOMPARE(player()->EnabledButtons(), 385);
    player()->Click(btPlay);
    QCOMPARE(player()->EnabledButtons(), 388);
    QCOMPARE(player()->Mode(), mpPlaying);
    QVERIFY(QTest::qWaitFor([this] { return player()->Position() > 0; }, 10000));
    player()->Click(btStop);
    QCOMPARE(player()->EnabledButtons(), 449);
    QCOMPARE(player()->Mode(), mpStopped);
    player()->Click(btBack);
    QCOMPARE(player()->EnabledButtons(), 385);
    QCOMPARE(player()->Position(), 0);
    QCOMPARE(m_session->recorder().windows(), QStringList({"QFileDialog"}));
}

void TestButtons::backRewindsAndDisablesItself()
{
    playLongTone();
    player()->Click(btStop);
    const int stoppedAt = player()->Position();
    QVERIFY(stoppedAt > 0);
    // Play after stop resumes where it stopped.
    player()->Click(btPlay);
    QVERIFY(player()->Position() >= stoppedAt);
    player()->Click(btStop);
    apptest::progress().updategauge(player(), Form1->Gauge1, Form1->Label2);
    const int progress = Form1->Gauge1->Progress();
    QVERIFY(progress > 0);
    player()->Click(btBack);
    QCOMPARE(player()->Position(), 0);
    QCOMPARE(player()->Mode(), mpStopped);
    // Back removes only itself from whatever set is in force.
    player()->setEnabledButtons(511);
    player()->Click(btBack);
    QCOMPARE(player()->enabledSet(), ButtonSet::all().without(btBack));
    // The display keeps its values after back until playback resumes.
    QCOMPARE(Form1->Gauge1->Progress(), progress);
}

void TestButtons::recordNeverRecords()
{
    playLongTone();
    for (int i = 0; i < 3; ++i) {
        player()->Click(btRecord);
        QCOMPARE(player()->EnabledButtons(), 388);
        QCOMPARE(player()->Mode(), mpPlaying);
    }
    QCOMPARE(Form1->Tag, 1);
    QVERIFY(m_session->recorder().showings().isEmpty());
}

void TestButtons::cancelledEjectChangesNothing()
{
    playLongTone();
    const QString caption = Form1->Caption();
    m_session->recorder().choose({QString()});
    player()->Click(btEject);
    QCOMPARE(m_session->recorder().windows(), QStringList({"QFileDialog"}));
    QCOMPARE(player()->EnabledButtons(), 388);
    QCOMPARE(player()->Mode(), mpPlaying);
    QCOMPARE(Form1->Caption(), caption);
    QCOMPARE(Form1->PopupMenu1->Tag, 0);
}

// Both the chosen file and the fallback failed: no device is open and the buttons of the old
// file still respond. The device refuses; the refusal is reported and the program goes on.
void TestButtons::buttonsWithNothingOpen()
{
    playLongTone();
    apptest::opening().setfallbacksound(m_session->path(QStringLiteral("empty/Bazzo Gorble.wav")));
    apptest::opening().letsopen(m_session->path(QStringLiteral("gone.wav")), player());
    QCOMPARE(player()->DeviceID(), 0);
    QCOMPARE(player()->EnabledButtons(), 388);

    const QString refusal = QStringLiteral("No MCI device open.");
    player()->Click(btStop);
    QCOMPARE(player()->EnabledButtons(), 449);
    player()->Click(btBack);
    QCOMPARE(player()->EnabledButtons(), 449); // the rewind refused before back went
    player()->Click(btPlay);
    QCOMPARE(player()->EnabledButtons(), 388);
    QCOMPARE(m_session->recorder().windows(),
             QStringList({"TForm5", "TForm5", "QMessageBox", "QMessageBox", "QMessageBox"}));
    for (int i = 2; i < 5; ++i)
        QCOMPARE(m_session->recorder().showings()[i].text, refusal);
    QVERIFY(!Application->Terminated());
}

QTEST_MAIN(TestButtons)
#include "tst_buttons.moc"
