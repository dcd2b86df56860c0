// The MPRIS2 service of the running program, driven over a private session bus as a desktop
// would drive it. After each call the test looks at the player itself (caption, enabled set,
// device mode, recent list), not only at what the bus answers.
#include "AppSession.h"
#include "ModalRecorder.h"
#include "MprisClient.h"
#include "PrivateBus.h"

#include "app/DesktopLink.h"
#include "desktop/DesktopStart.h"
#include "desktop/MprisService.h"
#include "desktop/PlayerBridge.h"
#include "main_window/TForm1.h"
#include "toolkit/TApplication.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusObjectPath>
#include <QFile>
#include <QTest>
#include <QUrl>

#include <memory>

using namespace apptest;
using namespace desktoptest;

namespace {

// The caption while no file has been opened. Tests compare against it to show that a refused or
// ignored call left the main window alone.
const QString kStartCaption = QStringLiteral("Bazzo Gorble's Media Player");
// The error window's own words for a file that is not there.
const QString kMissingText = QStringLiteral(
    "I have a problem, Morpheus. And it came when I tried to open your file... It seems that "
    "the file no longer exists.");

// Looked up through Form1 at each call, because init() sets up a new session for each test and a
// kept pointer would outlive its window.
TMediaPlayer* player()
{
    return Form1->MediaPlayer1;
}

QString uri(const QString& path)
{
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

} // namespace

// Qt Test calls initTestCase() once and then wraps each test function, and each data row, in
// init() and cleanup(). So the bus is shared by the whole run, while the player, its desktop
// service and the client are new each time and no test relies on what another one opened. Requests
// go in through m_client; results are read from Form1 and player() directly and compared with what
// the bus reports.
class TestMpris : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void rootInterface();
    void nothingOpenNothingResponds();
    void openUriOpensAndPlays();
    void methodsPressTheirButtons();
    void disabledButtonsIgnoreTheirMethods();
    void nextDoesNothing();
    void changesAreAnnounced();
    void endOfPlaybackIsAnnounced();
    void trackIdIsNewForEveryOpen();
    void volumeIsClampedAndKept();
    void openUriRefusesOtherSchemes();
    void openUriOfAFailingFile_data();
    void openUriOfAFailingFile();
    void raiseAndQuit();
    void secondPlayerTakesAnInstanceName();

private:
    // Leaves no open pending when it returns, so callers can check the player at once. It is also
    // used for files that fail to open.
    void openAndPlay(const QString& path);

    // Declared first and therefore destroyed last: the session and the client both talk over this
    // bus.
    std::unique_ptr<PrivateBus> m_bus;
    std::unique_ptr<AppSession> m_session;
    std::unique_ptr<ModalRecorder> m_recorder;
    // Not owned here. The object belongs to the main window and dies with m_session, so it is
    // valid only between startdesktop() in init() and the session's reset in cleanup().
    DesktopStart* m_desktop = nullptr;
    std::unique_ptr<MprisClient> m_client;
};

// QtDBus reads the address when it first connects to the session bus and then keeps that
// connection, so the variable must be set before init() starts the desktop service.
void TestMpris::initTestCase()
{
    m_bus = std::make_unique<PrivateBus>();
    QVERIFY2(m_bus->running(), "dbus-daemon did not start");
    // The program's own session bus is this private one.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus->address().toUtf8());
}

void TestMpris::init()
{
    m_session = std::make_unique<AppSession>();
    m_recorder = std::make_unique<ModalRecorder>();
    m_session->startup();
    m_desktop = startdesktop(QString());
    QVERIFY(m_desktop->service());
    // A player that finds this name taken uses an instance name instead (see
    // secondPlayerTakesAnInstanceName), so the check also proves that the player of the test
    // before has released it.
    QCOMPARE(m_desktop->service()->busName(), MprisService::kBusName);
    // The client has a connection of its own, so its calls and the signals travel through the bus
    // daemon as they would between two programs.
    m_client = std::make_unique<MprisClient>(m_bus->connect(QStringLiteral("client")),
                                             MprisService::kBusName);
}

void TestMpris::cleanup()
{
    // The client goes before its connection is closed. The connection is then dropped by name,
    // since QtDBus hands back an existing connection when a name is used again, and the next
    // init() needs a new one.
    m_client.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    m_recorder.reset();
    m_session.reset(); // the desktop goes with the main window
    m_desktop = nullptr;
}

// Over the bus, as a desktop does it: OpenUri, then the open that waits for the event loop.
void TestMpris::openAndPlay(const QString& path)
{
    // The reply says only that the URI was accepted. It comes before the file is touched, so even
    // a missing file gets an ordinary reply here.
    const QDBusMessage reply = m_client->call(QStringLiteral("OpenUri"), {uri(path)});
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    // Runs the waiting open now, so the test need not spin the event loop and guess when it is
    // done.
    m_desktop->bridge()->runPending();
    QVERIFY(!m_desktop->bridge()->openPending());
}

void TestMpris::rootInterface()
{
    QCOMPARE(m_client->property("Identity", kRootInterface).toString(),
             QStringLiteral("Mad Bazzo Gorble's Media Player"));
    QCOMPARE(m_client->property("DesktopEntry", kRootInterface).toString(),
             QStringLiteral("gorble-player"));
    QCOMPARE(m_client->property("CanQuit", kRootInterface).toBool(), true);
    QCOMPARE(m_client->property("CanRaise", kRootInterface).toBool(), true);
    QCOMPARE(m_client->property("HasTrackList", kRootInterface).toBool(), false);
    QCOMPARE(m_client->property("SupportedUriSchemes", kRootInterface).toStringList(),
             QStringList{"file"});
    // The very list that the desktop entry is made from, read here at run time.
    QFile list(QStringLiteral(GORBLE_MIME_LIST));
    // The path is a macro set at build time; the list has one type per line, with blank lines and
    // "#" lines skipped below.
    QVERIFY(list.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList expected;
    for (const QByteArray& line : list.readAll().split('\n')) {
        const QString type = QString::fromUtf8(line).trimmed();
        if (!type.isEmpty() && !type.startsWith(QLatin1Char('#')))
            expected << type;
    }
    // Guards the comparison that follows: an empty list on both sides would otherwise compare
    // equal and prove nothing.
    QVERIFY(expected.contains(QStringLiteral("audio/x-wav")));
    QCOMPARE(m_client->property("SupportedMimeTypes", kRootInterface).toStringList(), expected);
}

void TestMpris::nothingOpenNothingResponds()
{
    QCOMPARE(m_client->property("PlaybackStatus").toString(), QStringLiteral("Stopped"));
    QVERIFY(m_client->metadata().isEmpty());
    // With no file open these are false, yet CanControl stays true: it tells the desktop that the
    // player can be controlled in principle, not that a button works at this moment.
    for (const char* name : {"CanPlay", "CanPause", "CanGoPrevious", "CanGoNext", "CanSeek"})
        QVERIFY2(!m_client->property(name).toBool(), name);
    QVERIFY(m_client->property("CanControl").toBool());
    // A minimum and maximum that both equal 1.0 tell the desktop that the speed cannot be changed.
    for (const char* name : {"Rate", "MinimumRate", "MaximumRate"})
        QCOMPARE(m_client->property(name).toDouble(), 1.0);
    QCOMPARE(m_client->property("Position").toLongLong(), 0);

    // A method whose button is disabled still gets a normal reply, not a D-Bus error. The state is
    // checked after each call, so a failure points at the method that caused it.
    for (const char* method : {"Play", "Pause", "PlayPause", "Stop", "Previous", "Next"}) {
        QCOMPARE(m_client->call(method).type(), QDBusMessage::ReplyMessage);
        // 384 is the set with record and eject only. An open file adds play (384 + 1 = 385), and
        // playing has stop in its place (384 + 4 = 388).
        QCOMPARE(player()->EnabledButtons(), 384);
        QCOMPARE(player()->DeviceID(), 0);
    }
    QCOMPARE(Form1->Caption(), kStartCaption);
    QVERIFY(m_recorder->showings().isEmpty()); // nothing was raised, no message box either
}

void TestMpris::openUriOpensAndPlays()
{
    // A name with a blank and a "#", as a file manager escapes it in the URI.
    const QString path = m_session->wav(QStringLiteral("my song #1.wav"), 5000);
    // Makes sure that the name really needs escaping; otherwise the test would pass without trying
    // the decoding.
    QVERIFY(uri(path).contains(QStringLiteral("%20")));
    openAndPlay(path);

    QCOMPARE(Form1->Caption(), QStringLiteral("Bazzo Gorble's - my song #1.wav"));
    QCOMPARE(Application->Title(), QStringLiteral("Gorble's - my song #1.wav"));
    QCOMPARE(player()->EnabledButtons(), 388); // as after the play button
    QCOMPARE(player()->Mode(), mpPlaying);
    // The tag goes up by one for each file that opens: 1 here, 3 after three opens in
    // trackIdIsNewForEveryOpen, and still 0 after a failed one.
    QCOMPARE(Form1->PopupMenu1->Tag, 1);
    // The recent list keeps the plain local path, not the URI that came over the bus.
    QCOMPARE(apptest::recent().recentpaths()[0], path);
    QVERIFY(m_recorder->showings().isEmpty());

    QCOMPARE(m_client->property("PlaybackStatus").toString(), QStringLiteral("Playing"));
    const QVariantMap metadata = m_client->metadata();
    QCOMPARE(metadata.value("xesam:url").toString(), uri(path));
    QCOMPARE(metadata.value("xesam:title").toString(), QStringLiteral("my song #1.wav"));
    // MPRIS lengths are in microseconds: 5000 ms should give 5,000,000, and up to 50 ms of
    // difference is accepted.
    const qlonglong length = metadata.value("mpris:length").toLongLong();
    QVERIFY2(qAbs(length - 5'000'000) < 50'000, qPrintable(QString::number(length)));
    // The id has to arrive as a D-Bus object path, not as a string. Only the prefix is compared,
    // because the rest changes from one open to the next.
    QVERIFY(metadata.value("mpris:trackid")
                .value<QDBusObjectPath>()
                .path()
                .startsWith(QStringLiteral("/org/gorble/player/track/")));
}

// Each method against the enabled set and the device it leaves; Paused means stopped
// part-way through.
void TestMpris::methodsPressTheirButtons()
{
    openAndPlay(m_session->wav(QStringLiteral("long.wav"), 5000));
    // Lets playback get under way, so that the first Pause stops part-way and not at the very
    // start.
    QTRY_VERIFY(player()->Position() > 100);

    // One call and what it must leave behind: the enabled set, whether the device runs, and the
    // status on the bus.
    struct Step {
        const char* method;
        int enabled;
        bool playing;
        const char* status;
    };
    // Each row starts from the state that the row before it left, so the order matters. Pause and
    // Stop both lead from 388 to 449, which is the ready set 385 plus 64 for the back button.
    // Previous then rewinds and gives 385, and from there PlayPause starts, stops and starts
    // again.
    const Step steps[] = {
        {"Pause", 449, false, "Paused"},     {"Play", 388, true, "Playing"},
        {"Stop", 449, false, "Paused"},      {"Previous", 385, false, "Stopped"},
        {"PlayPause", 388, true, "Playing"}, {"PlayPause", 449, false, "Paused"},
        {"PlayPause", 388, true, "Playing"},
    };
    for (const Step& step : steps) {
        QTest::qWait(150); // a little playing, so that a stop lands part-way through
        QCOMPARE(m_client->call(step.method).type(), QDBusMessage::ReplyMessage);
        QCOMPARE(player()->EnabledButtons(), step.enabled);
        QCOMPARE(player()->Mode() == mpPlaying, step.playing);
        QCOMPARE(m_client->property("PlaybackStatus").toString(), QLatin1String(step.status));
        // There is a file to control, whichever button is enabled.
        QVERIFY(m_client->property("CanPlay").toBool());
        // Both stay true in every row: they speak of the file, so a desktop does not see them
        // flicker with each press.
        QVERIFY(m_client->property("CanPause").toBool());
        // Unlike CanPlay, this one follows the button itself: true at 449, false at 388 and 385.
        QCOMPARE(m_client->property("CanGoPrevious").toBool(),
                 ButtonSet::fromInt(step.enabled).has(btBack));
        // The device is stopped after Pause and after Previous alike; position 0 is what makes the
        // status "Stopped" and not "Paused".
        if (QLatin1String(step.method) == QLatin1String("Previous"))
            QCOMPARE(player()->Position(), 0);
    }
    QCOMPARE(Form1->Caption(), QStringLiteral("Bazzo Gorble's - long.wav"));
}

// Takes the ready state and the playing state in turn and calls the methods whose button is
// disabled there. PlayPause is left out because it has an enabled button in both: play in one,
// stop in the other.
void TestMpris::disabledButtonsIgnoreTheirMethods()
{
    const QString path = m_session->wav(QStringLiteral("still.wav"), 5000);
    apptest::opening().letsopen(path, player()); // ready: play, record, eject
    for (const char* method : {"Pause", "Stop", "Previous"}) {
        QCOMPARE(m_client->call(method).type(), QDBusMessage::ReplyMessage);
        QCOMPARE(player()->EnabledButtons(), 385);
        QVERIFY(player()->Mode() != mpPlaying);
    }
    player()->Click(btPlay); // playing: stop, record, eject
    QTRY_VERIFY(player()->Position() > 100);
    // Playback runs on during the call, so the position may grow; a smaller one would mean that
    // the file was started again.
    for (const char* method : {"Play", "Previous"}) {
        const int before = player()->Position();
        QCOMPARE(m_client->call(method).type(), QDBusMessage::ReplyMessage);
        QCOMPARE(player()->EnabledButtons(), 388);
        QCOMPARE(player()->Mode(), mpPlaying);
        QVERIFY(player()->Position() >= before); // not rewound
    }
}

// The player holds one file: Next has nowhere to go. (Seeking: tst_mprismeta.)
void TestMpris::nextDoesNothing()
{
    openAndPlay(m_session->wav(QStringLiteral("tone.wav"), 5000));
    // Far enough into the file that a restart from zero would show as a position below the one
    // noted next.
    QTRY_VERIFY(player()->Position() > 300);
    const int before = player()->Position();
    QCOMPARE(m_client->call(QStringLiteral("Next")).type(), QDBusMessage::ReplyMessage);
    QCOMPARE(player()->EnabledButtons(), 388);
    QCOMPARE(player()->Mode(), mpPlaying);
    QVERIFY(player()->Position() >= before);
    QCOMPARE(Form1->Caption(), QStringLiteral("Bazzo Gorble's - tone.wav"));
}

// Checks which properties PropertiesChanged carries, and which it must leave out, in three stages:
// opening a file, playing on, and a stop made at the player and not over the bus.
void TestMpris::changesAreAnnounced()
{
    MprisService* service = m_desktop->service();
    openAndPlay(m_session->wav(QStringLiteral("tone.wav"), 5000));
    // Signals reach the client only while the event loop runs, which the QTRY macros see to.
    QTRY_VERIFY(!m_client->changes.isEmpty());
    QVariantMap seen;
    // The news may be spread over several signals. Merging them in order keeps the newest value of
    // each property.
    for (const QVariantMap& change : m_client->changes)
        seen.insert(change);
    QCOMPARE(m_client->changedInterfaces.first(), kPlayerInterface);
    QCOMPARE(seen.value("PlaybackStatus").toString(), QStringLiteral("Playing"));
    QCOMPARE(seen.value("Metadata").toMap().value("xesam:title").toString(),
             QStringLiteral("tone.wav"));
    QCOMPARE(seen.value("CanPlay").toBool(), true); // a file is open now
    QCOMPARE(seen.value("CanPause").toBool(), true);

    // The position moves on while it plays; that alone is never announced.
    m_client->changes.clear();
    // Three looks about 100 ms apart: the position differs at each, and still there must be
    // nothing to announce.
    for (int i = 0; i < 3; ++i) {
        QTest::qWait(100);
        service->refresh();
    }
    // Gives a signal that is still on its way the time to arrive; without the wait an empty list
    // would prove little.
    MprisClient::settle();
    QVERIFY(m_client->changes.isEmpty());

    // A click of the player's own stop button is seen at the next look.
    player()->Click(btStop);
    // The test asks for the look itself, so it does not depend on when the service would next take
    // one.
    service->refresh();
    QTRY_VERIFY(!m_client->changes.isEmpty());
    const QVariantMap change = m_client->changes.last();
    QCOMPARE(change.value("PlaybackStatus").toString(), QStringLiteral("Paused"));
    // Stopping part-way moves the enabled set from 388 to 449, so the back button becomes
    // available and the change is announced.
    QCOMPARE(change.value("CanGoPrevious").toBool(), true);
    QVERIFY(!change.contains("CanPlay")); // the same file is still there to play
    QVERIFY(!change.contains("Metadata"));
    // MPRIS leaves Position out of PropertiesChanged; clients work it out from the rate and the
    // Seeked signal, or ask.
    QVERIFY(!change.contains("Position"));
}

// A file that plays to its end: the device stops there, the enabled set stays "playing".
void TestMpris::endOfPlaybackIsAnnounced()
{
    openAndPlay(m_session->wav(QStringLiteral("short.wav"), 300));
    // Asked straight after the open, while the 300 ms file is still playing.
    QCOMPARE(m_client->property("PlaybackStatus").toString(), QStringLiteral("Playing"));
    QTRY_VERIFY_WITH_TIMEOUT(player()->Mode() != mpPlaying, 5000);
    m_desktop->service()->refresh();
    MprisClient::settle();
    QStringList statuses; // as announced, in order
    for (const QVariantMap& change : m_client->changes) {
        if (change.contains("PlaybackStatus"))
            statuses << change.value("PlaybackStatus").toString();
    }
    // Exactly two announcements: a file that ran out is "Stopped", never "Paused" on the way, and
    // neither status is repeated.
    QCOMPARE(statuses, QStringList({"Playing", "Stopped"}));
    // The stop button would have given 449. Here the set keeps its playing value, so the back
    // button is off and CanGoPrevious is false.
    QCOMPARE(player()->EnabledButtons(), 388);
    QCOMPARE(m_client->property("CanGoPrevious").toBool(), false);
}

void TestMpris::trackIdIsNewForEveryOpen()
{
    const QString first = m_session->wav(QStringLiteral("first.wav"));
    const QString second = m_session->wav(QStringLiteral("second.wav"));
    QStringList ids;
    // The first file comes round again on purpose: the id must name the opening, not the path, so
    // that a client holding an old id cannot move the new playback.
    for (const QString& path : {first, second, first}) {
        openAndPlay(path);
        const QVariantMap metadata = m_client->metadata();
        QCOMPARE(metadata.value("xesam:url").toString(), uri(path));
        ids << metadata.value("mpris:trackid").value<QDBusObjectPath>().path();
    }
    QCOMPARE(ids.size(), 3);
    QVERIFY(ids[0] != ids[1] && ids[1] != ids[2] && ids[0] != ids[2]);
    QCOMPARE(Form1->PopupMenu1->Tag, 3);
}

void TestMpris::volumeIsClampedAndKept()
{
    QCOMPARE(m_client->property("Volume").toDouble(), 1.0);
    openAndPlay(m_session->wav(QStringLiteral("first.wav"), 2000));
    // Pairs of the volume asked for and the volume kept: 3.0 comes down to 1.0 and -2.0 comes up
    // to 0.0. The last pair ends at 0.5, which differs from the starting 1.0, so the checks after
    // the loop can tell a kept volume from a reset one.
    const QList<std::pair<double, double>> cases = {
        {0.25, 0.25}, {3.0, 1.0}, {-2.0, 0.0}, {0.5, 0.5}};
    for (const auto& [asked, kept] : cases) {
        // A value out of range is adjusted and answered normally, not refused with an error.
        QCOMPARE(m_client->setProperty("Volume", asked).type(), QDBusMessage::ReplyMessage);
        QCOMPARE(player()->Volume(), kept);
        QCOMPARE(m_client->property("Volume").toDouble(), kept);
    }
    QTRY_VERIFY(!m_client->changes.isEmpty());
    QCOMPARE(m_client->changes.last().value("Volume").toDouble(), 0.5);
    // The next file plays at the same volume.
    openAndPlay(m_session->wav(QStringLiteral("second.wav"), 2000));
    QCOMPARE(m_client->property("Volume").toDouble(), 0.5);
    QCOMPARE(player()->Volume(), 0.5);
}

void TestMpris::openUriRefusesOtherSchemes()
{
    // The third has the right scheme but names another host, so it is no local file and is refused
    // like the others.
    for (const char* other : {"http://example.invalid/song.wav", "smb://server/song.wav",
                              "file://elsewhere/song.wav"}) {
        const QDBusMessage reply = m_client->call(QStringLiteral("OpenUri"), {QString(other)});
        QCOMPARE(reply.type(), QDBusMessage::ErrorMessage);
        QCOMPARE(reply.errorName(), QDBusError::errorString(QDBusError::NotSupported));
        // The refusal comes before anything is queued, so no open can follow later.
        QVERIFY(!m_desktop->bridge()->openPending());
    }
    QCOMPARE(Form1->Caption(), kStartCaption);
    QCOMPARE(player()->EnabledButtons(), 384);
}

// The same error windows and fallback as a chosen file that fails; nothing plays and the
// recent list stays as it was.
void TestMpris::openUriOfAFailingFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("text"); // of the first error window; empty: the device's own
    QTest::addRow("missing") << "gone.wav" << false << kMissingText;
    QTest::addRow("not media") << "noise.mp3" << true << QString();
}

void TestMpris::openUriOfAFailingFile()
{
    QFETCH(QString, name);
    QFETCH(bool, exists);
    QFETCH(QString, text);
    // garbage() puts a file there that is not media; path() only names one that does not exist.
    const QString path = exists ? m_session->garbage(name) : m_session->path(name);
    openAndPlay(path);
    QCOMPARE(m_recorder->windows(), QStringList({"TForm5", "TForm5"}));
    // For a file that exists but cannot be played, the expected words are those the device gave,
    // read from lasterror() at run time.
    QCOMPARE(m_recorder->errorTexts().first(),
             text.isEmpty() ? apptest::opening().lasterror() : text);
    // The player ends up on its fallback file, ready at 385 but not playing, and the metadata
    // names that file and not the one asked for.
    QCOMPARE(Form1->Caption(), QStringLiteral("Bazzo Gorble's - Bazzo Gorble.wav"));
    QCOMPARE(player()->EnabledButtons(), 385);
    QVERIFY(player()->Mode() != mpPlaying);
    QCOMPARE(Form1->PopupMenu1->Tag, 0);
    QCOMPARE(m_client->metadata().value("xesam:title").toString(),
             QStringLiteral("Bazzo Gorble.wav"));
}

void TestMpris::raiseAndQuit()
{
    // Minimized first, so that Raise has something to undo.
    Form1->showMinimized();
    QCOMPARE(m_client->call(QStringLiteral("Raise"), {}, kRootInterface).type(),
             QDBusMessage::ReplyMessage);
    QVERIFY(!Form1->isMinimized());
    QVERIFY(Form1->isVisible());
    // Checked just before Quit, so that the termination seen afterwards can only come from that
    // call.
    QVERIFY(!Application->Terminated());
    QCOMPARE(m_client->call(QStringLiteral("Quit"), {}, kRootInterface).type(),
             QDBusMessage::ReplyMessage);
    QVERIFY(Application->Terminated()); // the main window's close ends the program
}

void TestMpris::secondPlayerTakesAnInstanceName()
{
    PlayerBridge bridge;
    // Bus names are owned by connections, so the second service needs its own to compete with the
    // player that init() started.
    MprisService second(&bridge, m_bus->connect(QStringLiteral("second")));
    QVERIFY(second.start());
    // The suffix is the process id: with id 1234 the name ends in ".instance1234". Separate
    // processes therefore get separate names.
    const QString instance = QStringLiteral("org.mpris.MediaPlayer2.gorble.instance%1")
                                 .arg(QCoreApplication::applicationPid());
    QCOMPARE(second.busName(), instance);
    QDBusConnectionInterface* names = QDBusConnection::sessionBus().interface();
    QVERIFY(names->isServiceRegistered(MprisService::kBusName));
    QVERIFY(names->isServiceRegistered(instance));

    // Without a bus the service simply is not there.
    MprisService none(&bridge,
                      QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                    QStringLiteral("none")));
    // A bus that cannot be reached makes start() return false and leaves the name empty; the
    // program is expected to carry on.
    QVERIFY(!none.start());
    QVERIFY(none.busName().isEmpty());
}

// Supplies main() with an application object and runs the slots. The moc output is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestMpris)
#include "tst_mpris.moc"
