// One rule for every way in: a press over the bus does what a mouse click on the same button
// would do at that moment, so nothing while a modal window is up; an open from outside waits
// for the modal window to go and then runs by itself.
#include "AppSession.h"
#include "ModalRecorder.h"
#include "MprisClient.h"
#include "PrivateBus.h"
#include "ServiceTest.h"

#include "app/DesktopLink.h"
#include "desktop/DesktopStart.h"
#include "desktop/MprisService.h"
#include "desktop/PlayerBridge.h"
#include "main_window/TForm1.h"

#include <QTest>
#include <QUrl>

#include <memory>

using namespace apptest;
using namespace desktoptest;

namespace {

TMediaPlayer* player()
{
    return Form1->MediaPlayer1;
}

} // namespace

class TestModalRule : public ServiceTest {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void mediaKeysDuringAnErrorWindowDoNothing();
    void mediaKeysDuringTheAboutBoxDoNothing();
    void openUriWaitsForTheModalWindowAndThenRuns();
};

void TestModalRule::initTestCase()
{
    QVERIFY(startBus());
}

void TestModalRule::init()
{
    QVERIFY(startPlayer());
}

void TestModalRule::cleanup()
{
    stopPlayer();
}

// A file plays; the user opens a bad one. During its error window no device is open while the
// enabled set is still the playing one: a media key then must neither touch the set nor raise
// the critical window.
void TestModalRule::mediaKeysDuringAnErrorWindowDoNothing()
{
    QVERIFY(
        apptest::opening().letsopen(m_session->wav(QStringLiteral("tone.wav"), 5000), player()));
    player()->Click(btPlay);
    QCOMPARE(player()->EnabledButtons(), 388);
    QStringList moved;
    bool asked = false;
    m_recorder->peekAt(QStringLiteral("TForm5"), [&](QWidget*) {
        if (std::exchange(asked, true))
            return;
        for (const char* method : {"Play", "Pause", "PlayPause", "Stop", "Previous"}) {
            const int before = player()->EnabledButtons();
            const QDBusMessage reply = m_client->call(QLatin1String(method));
            if (reply.type() != QDBusMessage::ReplyMessage || player()->EnabledButtons() != before)
                moved << QLatin1String(method);
        }
    });
    QVERIFY(!apptest::opening().letsopen(m_session->garbage(QStringLiteral("bad.mp3")), player()));
    QVERIFY(asked);
    QVERIFY2(moved.isEmpty(), qPrintable(moved.join(' ')));
    QCOMPARE(m_recorder->count(QStringLiteral("TForm7")), 0);
}

// With a file stopped part-way, the About box up: play and previous stay unpressed, and
// seeking moves nothing.
void TestModalRule::mediaKeysDuringTheAboutBoxDoNothing()
{
    QVERIFY(
        apptest::opening().letsopen(m_session->wav(QStringLiteral("tone.wav"), 5000), player()));
    player()->Click(btPlay);
    QTRY_VERIFY(player()->Position() > 100);
    player()->Click(btStop);
    const int at = player()->Position();
    const QVariant track = m_client->metadata().value("mpris:trackid");
    bool asked = false;
    m_recorder->peekAt(QStringLiteral("TForm6"), [&](QWidget*) {
        asked = true;
        for (const char* method : {"Play", "PlayPause", "Previous"})
            m_client->call(QLatin1String(method));
        m_client->call(QStringLiteral("Seek"), {qlonglong(1'000'000)});
        m_client->call(QStringLiteral("SetPosition"), {track, qlonglong(0)});
    });
    Form1->CLICKabout(nullptr, mbLeft, 0, 0, 0);
    QVERIFY(asked);
    QCOMPARE(player()->Mode(), mpStopped);
    QCOMPARE(player()->Position(), at);
    QCOMPARE(player()->EnabledButtons(), 449);
    MprisClient::settle();
    QVERIFY(m_client->seeked.isEmpty());
    // Once the box is gone the same key works again.
    m_client->call(QStringLiteral("Play"));
    QCOMPARE(player()->Mode(), mpPlaying);
}

// Nobody calls the open by hand here: the end of the modal window starts it.
void TestModalRule::openUriWaitsForTheModalWindowAndThenRuns()
{
    const QString path = m_session->wav(QStringLiteral("song.wav"), 5000);
    bool waited = false;
    m_recorder->peekAt(QStringLiteral("TForm6"), [&](QWidget*) {
        m_client->call(QStringLiteral("OpenUri"),
                       {QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)});
        MprisClient::settle();
        waited = m_desktop->bridge()->openPending() && player()->DeviceID() == 0;
    });
    Form1->CLICKabout(nullptr, mbLeft, 0, 0, 0);
    QVERIFY(waited);
    QTRY_COMPARE(player()->Mode(), mpPlaying);
    QCOMPARE(Form1->Caption(), QStringLiteral("Bazzo Gorble's - song.wav"));
    QVERIFY(!m_desktop->bridge()->openPending());
}

QTEST_MAIN(TestModalRule)
#include "tst_modalrule.moc"
