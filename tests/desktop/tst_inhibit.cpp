// What the running program asks of the session while it plays, over a private session bus on
// which the test's own portal and screen saver record every call (SessionPeer): the portal is
// asked to hold off idle and suspend for a movie and suspend alone for a sound, and is given
// back the request it granted on Stop, on a Pause from the desktop, at the end of the file,
// when another file fails to open and at the program's end. Without a portal the screen saver
// is asked, for movies only; a portal that never answers costs the player nothing and leaves
// nothing behind, and a screen saver that answers after the program's end gets its cookie
// back.
#include "AppSession.h"
#include "MediaFixtures.h"
#include "ModalRecorder.h"
#include "MprisClient.h"
#include "PrivateBus.h"
#include "SessionPeer.h"

#include "app/DesktopLink.h"
#include "desktop/BusInhibitor.h"
#include "desktop/DesktopStart.h"
#include "desktop/MprisService.h"
#include "desktop/PlayerBridge.h"
#include "desktop/SessionInhibitor.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <memory>

using namespace apptest;
using namespace desktoptest;

namespace {

const QString kMovieInhibit = QStringLiteral("portal Inhibit 12 Playing a movie");
const QString kSoundInhibit = QStringLiteral("portal Inhibit 4 Playing");

} // namespace

class TestInhibit : public QObject {
    Q_OBJECT

    std::unique_ptr<PrivateBus> m_bus;
    std::unique_ptr<SessionPeer> m_peer;
    std::unique_ptr<AppSession> m_session;
    std::unique_ptr<ModalRecorder> m_recorder;
    DesktopStart* m_desktop = nullptr;
    QString m_movie;
    QString m_longMovie;

    PlayerBridge* bridge() const { return m_desktop->bridge(); }

    void startPlayer()
    {
        m_session = std::make_unique<AppSession>();
        m_recorder = std::make_unique<ModalRecorder>();
        m_session->startup();
        m_desktop = startdesktop(QString());
        QVERIFY(m_desktop->inhibitor()->bus());
    }

    // Opened as the chooser opens a file, and played.
    void play(const QString& path)
    {
        bridge()->requestOpen(path, true);
        bridge()->runPending();
        QTRY_COMPARE(bridge()->status(), PlayerBridge::Status::Playing);
    }

    QString sound(int ms) const { return m_session->wav(QStringLiteral("sound.wav"), ms); }

private Q_SLOTS:
    void initTestCase()
    {
        m_bus = std::make_unique<PrivateBus>();
        QVERIFY(m_bus->running());
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus->address().toUtf8());
        m_movie = QDir::temp().filePath(QStringLiteral("gorble-inhibit-short.avi"));
        m_longMovie = QDir::temp().filePath(QStringLiteral("gorble-inhibit-long.avi"));
        QVERIFY(fixtures::makeAvi(m_movie, 1000));
        QVERIFY(fixtures::makeAvi(m_longMovie, 20000));
    }

    void init() { m_peer = std::make_unique<SessionPeer>(m_bus->connect(QStringLiteral("peer"))); }

    void cleanup()
    {
        m_recorder.reset();
        m_session.reset();
        m_desktop = nullptr;
        m_peer.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("peer"));
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    }

    void cleanupTestCase()
    {
        QFile::remove(m_movie);
        QFile::remove(m_longMovie);
    }

    // A movie holds off idle and suspend, a sound suspend alone; Stop gives the request back.
    void portalWhilePlaying_data()
    {
        QTest::addColumn<bool>("movie");
        QTest::addColumn<QString>("inhibit");
        QTest::addColumn<int>("level");
        QTest::newRow("movie") << true << kMovieInhibit << int(BusInhibitor::Level::IdleAndSuspend);
        QTest::newRow("sound") << false << kSoundInhibit << int(BusInhibitor::Level::Suspend);
    }
    void portalWhilePlaying()
    {
        QFETCH(bool, movie);
        QFETCH(QString, inhibit);
        QFETCH(int, level);
        QVERIFY(m_peer->offerPortal());
        startPlayer();
        play(movie ? m_longMovie : sound(20000));
        QTRY_COMPARE(m_peer->calls(), QStringList{inhibit});
        QCOMPARE(m_peer->held(), 1);
        QTRY_COMPARE(int(m_desktop->inhibitor()->bus()->held()), level);
        QVERIFY(bridge()->press(btStop));
        QTRY_COMPARE(m_peer->held(), 0);
        QCOMPARE(m_peer->calls(), (QStringList{inhibit, QStringLiteral("portal Close")}));
        QVERIFY(bridge()->press(btPlay)); // asked again, from where it stood
        QTRY_COMPARE(m_peer->held(), 1);
        QCOMPARE(m_peer->calls().size(), 3);
        QCOMPARE(m_peer->calls().last(), inhibit);
        QVERIFY(bridge()->press(btStop));
        QTRY_COMPARE(m_peer->held(), 0);
    }

    // Every way playback stops gives the request back, the program's own end too.
    void portalReleased_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("pause from the desktop's media keys") << QStringLiteral("pause");
        QTest::newRow("end of the file") << QStringLiteral("end");
        QTest::newRow("another file fails to open") << QStringLiteral("failed open");
        QTest::newRow("the program ends") << QStringLiteral("exit");
    }
    void portalReleased()
    {
        QFETCH(QString, how);
        QVERIFY(m_peer->offerPortal());
        startPlayer();
        play(how == QLatin1String("end") ? m_movie : m_longMovie);
        QTRY_COMPARE(m_peer->held(), 1);
        if (how == QLatin1String("failed open")) {
            bridge()->requestOpen(m_session->garbage(QStringLiteral("bad.avi")), true);
            bridge()->runPending();
            QCOMPARE(bridge()->status(), PlayerBridge::Status::Stopped);
        } else if (how == QLatin1String("pause")) {
            MprisClient client(m_bus->connect(QStringLiteral("client")), MprisService::kBusName);
            QCOMPARE(client.call(QStringLiteral("Pause")).type(), QDBusMessage::ReplyMessage);
            QCOMPARE(bridge()->status(), PlayerBridge::Status::Paused);
        } else if (how == QLatin1String("exit")) {
            m_recorder.reset();
            m_session.reset();
            m_desktop = nullptr;
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_peer->held(), 0, 10000);
        QCOMPARE(m_peer->calls(), (QStringList{kMovieInhibit, QStringLiteral("portal Close")}));
    }

    // No portal on the bus: a movie asks the screen saver and gives its cookie back at Stop; a
    // sound asks nothing of it (it knows nothing of suspend).
    void screenSaverWithoutPortal()
    {
        QVERIFY(m_peer->offerScreenSaver());
        startPlayer();
        play(sound(20000));
        QVERIFY(bridge()->press(btStop));
        play(m_longMovie);
        QTRY_COMPARE(m_peer->held(), 1);
        QCOMPARE(m_peer->calls(),
                 QStringList{QStringLiteral("screensaver Inhibit Playing a movie")});
        QVERIFY(bridge()->press(btStop));
        QTRY_COMPARE(m_peer->held(), 0);
        QCOMPARE(m_peer->calls().last(), QStringLiteral("screensaver UnInhibit 1"));
        QVERIFY(bridge()->press(btPlay));
        QTRY_COMPARE(int(m_desktop->inhibitor()->bus()->held()),
                     int(BusInhibitor::Level::IdleAndSuspend));
        m_recorder.reset();
        m_session.reset(); // the program's end gives it back too
        m_desktop = nullptr;
        QTRY_COMPARE(m_peer->held(), 0);
        QCOMPARE(m_peer->calls().last(), QStringLiteral("screensaver UnInhibit 2"));
    }

    // The program ends while the screen saver has not answered yet: the cookie it grants
    // after that is given back all the same.
    void screenSaverAnswersAfterTheEnd()
    {
        QVERIFY(m_peer->offerScreenSaver(false));
        startPlayer();
        play(m_longMovie);
        QTRY_COMPARE(m_peer->held(), 1);
        m_recorder.reset();
        m_session.reset();
        m_desktop = nullptr;
        m_peer->answerScreenSaver();
        QTRY_COMPARE(m_peer->held(), 0);
        QCOMPARE(m_peer->calls(),
                 (QStringList{QStringLiteral("screensaver Inhibit Playing a movie"),
                              QStringLiteral("screensaver UnInhibit 1")}));
    }

    // A portal that takes the call and never answers: playback goes on at once, the screen
    // saver is asked once the call's bound has passed, and the request the portal may have
    // granted meanwhile is closed all the same.
    void portalThatNeverAnswers()
    {
        QVERIFY(m_peer->offerPortal(false));
        QVERIFY(m_peer->offerScreenSaver());
        startPlayer();
        play(m_longMovie);
        QTRY_COMPARE(m_peer->calls(), QStringList{kMovieInhibit});
        QTRY_COMPARE_WITH_TIMEOUT(m_peer->calls().size(), 3, BusInhibitor::kCallBoundMs + 5000);
        QVERIFY(m_peer->calls().contains(QStringLiteral("portal Close")));
        QVERIFY(m_peer->calls().contains(QStringLiteral("screensaver Inhibit Playing a movie")));
        QCOMPARE(m_peer->held(), 1); // the screen saver's cookie
        QCOMPARE(bridge()->status(), PlayerBridge::Status::Playing);
        QVERIFY(bridge()->press(btStop));
        QTRY_COMPARE(m_peer->held(), 0);
    }
};

QTEST_MAIN(TestInhibit)

#include "tst_inhibit.moc"
