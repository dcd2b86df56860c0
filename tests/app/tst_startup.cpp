// Start-up: the windows the program creates, the start-up tick, the splash and shut-down.
#include "AppSession.h"

#include "main_window/TForm1.h"
#include "main_window/TForm3.h"
#include "media/TMediaPlayer.h"
#include "toolkit/TApplication.h"
#include "toolkit/TForm.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <gst/gst.h>

#include <memory>

using namespace apptest;

class TestStartup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { m_session = std::make_unique<AppSession>(); }
    void cleanup() { m_session.reset(); }

    void windowsInCreationOrder();
    void gstreamerWaitsForTheFirstOpen();
    void layoutSizeBeforeTheTick();
    void startupTick();
    void splashHiddenByItsTimer();
    void closingTheMainWindowEnds();
    void aNewMainWindowComesWithNewBehaviours();

private:
    std::unique_ptr<AppSession> m_session;
};

void TestStartup::windowsInCreationOrder()
{
    QStringList classes;
    for (const TForm* form : Application->forms())
        classes << QString::fromLatin1(form->metaObject()->className());
    QCOMPARE(classes,
             QStringList({"TForm1", "TForm3", "TForm2", "TForm4", "TForm5", "TForm6", "TForm7"}));
    QCOMPARE(Application->MainForm(), static_cast<TForm*>(Form1));
    QCOMPARE(Application->Title(), kTitle);
    // Only the main window is on screen once the run loop has started.
    for (const TForm* form : Application->forms())
        QCOMPARE(form->isVisible(), form == Form1);
}

// Making the windows, the media player among them, leaves GStreamer alone: the program's entry
// sets it up beside them, and the first open waits for it. Runs before any test opens a file.
void TestStartup::gstreamerWaitsForTheFirstOpen()
{
    QVERIFY(!gst_is_initialized());
    QVERIFY(Form1->MediaPlayer1);
    TMediaPlayer::setUpDeviceEarly();
    TMediaPlayer::setUpDeviceEarly(); // a second start changes nothing
    QVERIFY(TMediaPlayer::deviceSetUp(QDeadlineTimer(30000)));
    QVERIFY(gst_is_initialized());
    // Once set up, it is ready at once, even with no time left.
    QVERIFY(TMediaPlayer::deviceSetUp(QDeadlineTimer(0)));
}

void TestStartup::layoutSizeBeforeTheTick()
{
    QCOMPARE(Form1->ClientWidth(), 435);
    QCOMPARE(Form1->ClientHeight(), 147);
    QVERIFY(Form1->videomode->isVisible());
    QVERIFY(Form1->Timer2->Enabled());
    QCOMPARE(Form1->MediaPlayer1->EnabledButtons(), 511);
    QCOMPARE(apptest::mascot().mascotstep(), 0);
}

void TestStartup::startupTick()
{
    const QPoint topLeft = Form1->pos();
    Form1->Tag = 2; // whatever came before, the tick sets the collapsed state
    Form1->PopupMenu1->Tag = 4;
    m_session->startup();
    QCOMPARE(QSize(Form1->ClientWidth(), Form1->ClientHeight()), QSize(271, 51));
    QCOMPARE(Form1->pos(), topLeft);
    QVERIFY(Form3->isVisible());
    QCOMPARE(QSize(Form3->ClientWidth(), Form3->ClientHeight()), QSize(568, 375));
    // The splash is centred at its own size; the folded main window no longer is.
    const QPoint centre = QGuiApplication::primaryScreen()->geometry().center();
    QVERIFY((Form3->frameGeometry().center() - centre).manhattanLength() <= 2);
    QVERIFY((Form1->frameGeometry().center() - centre).manhattanLength() > 50);
    QCOMPARE(Form1->Label1->Caption(), QStringLiteral("bazzo gorble's media player"));
    QCOMPARE(Form1->Tag, 0);
    QCOMPARE(Form1->PopupMenu1->Tag, 0);
    QCOMPARE(Form1->MediaPlayer1->EnabledButtons(), 384);
    QCOMPARE(apptest::mascot().mascotstep(), 1);
    QVERIFY(!Form1->Timer2->Enabled());
    QCOMPARE(Form1->Caption(), QStringLiteral("Bazzo Gorble's Media Player"));
}

void TestStartup::splashHiddenByItsTimer()
{
    m_session->startup();
    QVERIFY(Form3->isVisible());
    Form3->Timer1Timer(nullptr);
    QVERIFY(!Form3->isVisible());
    // Its timer goes on ticking; later ticks change nothing.
    QVERIFY(Form3->Timer1->Enabled());
    Form3->Timer1Timer(nullptr);
    QVERIFY(!Form3->isVisible());
    QVERIFY(Form1->isVisible());
    QVERIFY(!Application->Terminated());
}

void TestStartup::closingTheMainWindowEnds()
{
    m_session->startup();
    QVERIFY(Form3->isVisible()); // also while the splash is up
    Form1->Close();
    QVERIFY(Application->Terminated());
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"

// What one main window's behaviours keep goes with that window: the next start, in the same
// process, begins from the start values, and its layout's handlers reach its own objects.
void TestStartup::aNewMainWindowComesWithNewBehaviours()
{
    m_session->startup();
    QVERIFY(apptest::opening().letsopen(m_session->wav(QStringLiteral("tone.wav")),
                                        Form1->MediaPlayer1));
    apptest::recent().addrecent(m_session->path(QStringLiteral("tone.wav")), Form1->PopupMenu1);
    apptest::mascot().CLICKgorble(nullptr, mbLeft, {}, 0, 0);
    QCOMPARE(apptest::opening().lastext(), QStringLiteral(".wav"));
    QVERIFY(!apptest::recent().recentpaths()[0].isEmpty());
    QCOMPARE(apptest::mascot().mascotframe(), 1);

    m_session.reset();
    m_session = std::make_unique<AppSession>();
    QVERIFY(!apptest::opening().openedok());
    QVERIFY(apptest::opening().lastext().isEmpty());
    QVERIFY(apptest::opening().lasterror().isEmpty());
    for (const QString& path : apptest::recent().recentpaths())
        QVERIFY(path.isEmpty());
    QCOMPARE(apptest::mascot().mascotframe(), 0);
    QCOMPARE(apptest::mascot().mascotstep(), 0);
    m_session->startup();
    Form1->Timer3->tick(); // the layout's Timer3Timer: this window's mascot steps on
    QCOMPARE(apptest::mascot().mascotframe(), 1);
}
