// The player says what changed: the bar's signals for its mode, enabled set, open file, length
// and volume, the main window's end of start-up, and the MPRIS2 service that speaks on the bus
// from those signals alone, without anyone asking it to look.
#include "AppSession.h"
#include "ModalRecorder.h"
#include "MprisClient.h"
#include "PrivateBus.h"

#include "app/DesktopLink.h"
#include "desktop/DesktopStart.h"
#include "desktop/MprisService.h"
#include "desktop/PlayerBridge.h"
#include "main_window/TForm1.h"

#include <QTest>
#include <QTimer>

#include <memory>

using namespace apptest;
using namespace desktoptest;

namespace {

TMediaPlayer* player()
{
    return Form1->MediaPlayer1;
}

// Every signal of the bar, in the order it came, with its value.
struct Heard {
    QStringList said;

    explicit Heard(TMediaPlayer* bar)
    {
        QObject::connect(bar, &TMediaPlayer::modeChanged,
                         [this](TMPModes m) { said << QStringLiteral("mode %1").arg(m); });
        QObject::connect(bar, &TMediaPlayer::enabledButtonsChanged,
                         [this](int s) { said << QStringLiteral("enabled %1").arg(s); });
        QObject::connect(bar, &TMediaPlayer::fileChanged,
                         [this](int) { said << QStringLiteral("file"); });
        QObject::connect(bar, &TMediaPlayer::lengthChanged,
                         [this](int l) { said << QStringLiteral("length %1").arg(l); });
        QObject::connect(bar, &TMediaPlayer::volumeChanged,
                         [this](double v) { said << QStringLiteral("volume %1").arg(v); });
    }
    QStringList take() { return std::exchange(said, {}); }
};

} // namespace

class TestAnnounce : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void startupIsAnnouncedOnce();
    void commandsSayWhatChangedAndNothingElse();
    void endOfFileIsAnnouncedWithoutACommand();
    void failedOpenAnnouncesTheClosedDevice();
    void serviceSpeaksWithoutBeingAsked();
    void commandLineFileOpensAtTheEndOfStartup();

private:
    std::unique_ptr<PrivateBus> m_bus;
    std::unique_ptr<AppSession> m_session;
    std::unique_ptr<ModalRecorder> m_recorder;
};

void TestAnnounce::initTestCase()
{
    m_bus = std::make_unique<PrivateBus>();
    QVERIFY2(m_bus->running(), "dbus-daemon did not start");
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus->address().toUtf8());
}

void TestAnnounce::init()
{
    m_session = std::make_unique<AppSession>();
    m_recorder = std::make_unique<ModalRecorder>();
}

void TestAnnounce::cleanup()
{
    m_recorder.reset();
    m_session.reset();
}

void TestAnnounce::startupIsAnnouncedOnce()
{
    int finished = 0;
    connect(Form1, &TForm1::startupFinished, this, [&] { ++finished; });
    Heard heard(player());
    m_session->startup();
    QCOMPARE(finished, 1);
    QCOMPARE(heard.take(), QStringList({"enabled 384"}));
}

void TestAnnounce::commandsSayWhatChangedAndNothingElse()
{
    m_session->startup();
    const QString path = m_session->wav(QStringLiteral("tone.wav"), 5000);
    Heard heard(player());
    QVERIFY(apptest::opening().letsopen(path, player()));
    QCOMPARE(heard.take(), QStringList({"file", "length 5000", "mode 1", "enabled 385"}));

    // Play, and the same enabled set and volume again: only what moved is said.
    player()->Click(btPlay);
    QCOMPARE(heard.take(), QStringList({"enabled 388", "mode 2"}));
    player()->setEnabledButtons(388);
    player()->setVolume(1.0);
    player()->setVolume(7.0); // clamped to what it is already
    QVERIFY(heard.take().isEmpty());
    player()->setVolume(0.25);
    QCOMPARE(heard.take(), QStringList({"volume 0.25"}));

    // A stop and a second stop: the second changes nothing.
    player()->Stop();
    QCOMPARE(heard.take(), QStringList({"mode 1"}));
    player()->Stop();
    QVERIFY(heard.take().isEmpty());

    // Another file: a new file, its own length, the set after an open; the mode stays stopped.
    QVERIFY(
        apptest::opening().letsopen(m_session->wav(QStringLiteral("short.wav"), 1000), player()));
    QCOMPARE(heard.take(), QStringList({"file", "length 1000", "enabled 385"}));
}

// The device stops at the end by itself: the mode is said then, with no command behind it.
void TestAnnounce::endOfFileIsAnnouncedWithoutACommand()
{
    m_session->startup();
    QVERIFY(
        apptest::opening().letsopen(m_session->wav(QStringLiteral("short.wav"), 300), player()));
    player()->Click(btPlay);
    Heard heard(player());
    QTRY_COMPARE_WITH_TIMEOUT(heard.said, QStringList({"mode 1"}), 5000);
}

// A bad file closes the device that played: the error window already sees it said.
void TestAnnounce::failedOpenAnnouncesTheClosedDevice()
{
    m_session->startup();
    QVERIFY(
        apptest::opening().letsopen(m_session->wav(QStringLiteral("tone.wav"), 5000), player()));
    player()->Click(btPlay);
    Heard heard(player());
    QStringList seenInErrorWindow;
    m_recorder->peekAt(QStringLiteral("TForm5"), [&](QWidget*) {
        if (seenInErrorWindow.isEmpty())
            seenInErrorWindow = heard.said;
    });
    QVERIFY(!apptest::opening().letsopen(m_session->garbage(QStringLiteral("bad.mp3")), player()));
    QVERIFY(seenInErrorWindow.contains(QStringLiteral("file")));
    QVERIFY(seenInErrorWindow.contains(QStringLiteral("mode 0")));
}

// A click on the window's own button and a file that plays to its end reach the bus from the
// event loop alone; one action is one message.
void TestAnnounce::serviceSpeaksWithoutBeingAsked()
{
    m_session->startup();
    DesktopStart* desktop = startdesktop(QString());
    QVERIFY(desktop->service());
    MprisClient client(m_bus->connect(QStringLiteral("client")), MprisService::kBusName);
    QVERIFY(
        apptest::opening().letsopen(m_session->wav(QStringLiteral("short.wav"), 600), player()));
    QTRY_VERIFY(!client.changes.isEmpty());
    QCOMPARE(client.changes.size(), 1);
    QCOMPARE(client.changes.last().value("CanPlay").toBool(), true);

    client.changes.clear();
    player()->Click(btPlay);
    QTRY_COMPARE(client.changes.size(), 1);
    QCOMPARE(client.changes.last().value("PlaybackStatus").toString(), QStringLiteral("Playing"));

    QTRY_COMPARE_WITH_TIMEOUT(client.changes.size(), 2, 5000);
    QCOMPARE(client.changes.last().value("PlaybackStatus").toString(), QStringLiteral("Stopped"));
    MprisClient::settle(300);
    QCOMPARE(client.changes.size(), 2); // nothing more while nothing changes
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
}

// The file of the command line opens from the event loop once the start-up tick has said so;
// nothing in the desktop keeps a timer for it.
void TestAnnounce::commandLineFileOpensAtTheEndOfStartup()
{
    DesktopStart* desktop = startdesktop(m_session->wav(QStringLiteral("tone.wav"), 2000));
    QVERIFY(desktop->service());
    QCoreApplication::sendPostedEvents(); // the open's first try, before the tick: it waits
    QVERIFY(desktop->bridge()->openPending());
    QCOMPARE(player()->DeviceID(), 0);
    m_session->startup();
    QTRY_COMPARE(player()->Mode(), mpPlaying);
    QVERIFY(desktop->findChildren<QTimer*>().isEmpty());
}

QTEST_MAIN(TestAnnounce)
#include "tst_announce.moc"
