// Files that reach the player from the desktop without the bus: the command line (read into a
// path, then opened once start-up has finished, and played) and drag and drop on the main
// window (drop events sent to the real window; only one local file is taken).
#include "AppSession.h"
#include "ModalRecorder.h"
#include "WindowDrags.h"

#include "app/DesktopLink.h"
#include "desktop/CommandLine.h"
#include "desktop/DesktopStart.h"
#include "desktop/PlayerBridge.h"
#include "main_window/TForm1.h"

#include <QDir>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <memory>

using namespace apptest;
using desktoptest::dragAndDrop;

namespace {

// Looked up through Form1 at each call and not kept, because every test runs in a session of its
// own.
TMediaPlayer* player()
{
    return Form1->MediaPlayer1;
}

} // namespace

// Each test picks its own order of startdesktop() and startup(), since a file given before
// start-up has to wait. Opens are requested first and carried out by runPending(), which the tests
// call by hand so that the state before and after can be compared.
class TestDesktopOpen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void commandLineArgument_data();
    void commandLineArgument();
    void commandLineFileOpensAfterStartupAndPlays();
    void commandLineFileWaitsForModalWindows();
    void commandLineFileThatFails();
    void noArgumentChangesNothing();
    void dropOfOneLocalFileOpens();
    void dropsThatAreRefused_data();
    void dropsThatAreRefused();

private:
    // Declared before the recorder, so that it is also destroyed after it if cleanup() has not
    // run.
    std::unique_ptr<AppSession> m_session;
    std::unique_ptr<ModalRecorder> m_recorder;
};

void TestDesktopOpen::initTestCase()
{
    // No session bus in these tests: the player must go without one, quietly.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // With the address unset, a D-Bus library may still look for a socket named "bus" in the
    // runtime directory. Pointing that elsewhere keeps the tests off the bus of the user's real
    // session.
    qputenv("XDG_RUNTIME_DIR", QDir::tempPath().toUtf8() + "/gorble-no-bus-here");
}

void TestDesktopOpen::init()
{
    m_session = std::make_unique<AppSession>();
    m_recorder = std::make_unique<ModalRecorder>();
}

void TestDesktopOpen::cleanup()
{
    // Reverse order of init(): the recorder goes while the session it watches still exists.
    m_recorder.reset();
    m_session.reset();
}

void TestDesktopOpen::commandLineArgument_data()
{
    // The relative row expects the path to be completed from the directory the test runs in, so it
    // is read here and not written out.
    const QString cwd = QDir::currentPath();
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("path");
    // The first argument is the program's own name and must not be taken for a file.
    QTest::addRow("none") << QStringList{"gorble-player"} << QString();
    QTest::addRow("empty") << QStringList{"gorble-player", ""} << QString();
    QTest::addRow("absolute") << QStringList{"gorble-player", "/music/a.wav"} << "/music/a.wav";
    QTest::addRow("relative") << QStringList{"gorble-player", "b/c.mp3"} << cwd + "/b/c.mp3";
    QTest::addRow("first of several")
        << QStringList{"gorble-player", "/m/one.wav", "/m/two.wav"} << "/m/one.wav";
    // Escapes are decoded in a URI: %20 becomes a space and %23 a hash, so "%231" ends up as "#1".
    QTest::addRow("file uri, escaped")
        << QStringList{"gorble-player", "file:///m/my%20song%20%231.wav"} << "/m/my song #1.wav";
    QTest::addRow("file uri, localhost")
        << QStringList{"gorble-player", "file://localhost/m/a.wav"} << "/m/a.wav";
    // A plain path is not parsed as a URI, where "#1.wav" would be split off as a fragment.
    QTest::addRow("raw name with a hash")
        << QStringList{"gorble-player", "/m/#1.wav"} << "/m/#1.wav";
    // Not a local file: kept as given, so that it fails to open like any missing file.
    QTest::addRow("web uri") << QStringList{"gorble-player", "http://example.invalid/a.wav"}
                             << "http://example.invalid/a.wav";
}

void TestDesktopOpen::commandLineArgument()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, path);
    // Only the text is converted here; the test creates none of these files.
    QCOMPARE(desktop::fileArgument(arguments), path);
}

// The file waits for the start-up tick, then opens as a chosen file does and plays.
void TestDesktopOpen::commandLineFileOpensAfterStartupAndPlays()
{
    // Five seconds of sound, so that the file is still playing when the mode is checked.
    const QString path = m_session->wav(QStringLiteral("song.wav"), 5000);
    auto* desktop = startdesktop(path);
    QVERIFY(!desktop->service()); // no bus here
    // Run too early on purpose: the request has to survive this call and stay pending, with no
    // device opened.
    desktop->bridge()->runPending();
    QCOMPARE(player()->DeviceID(), 0); // start-up has not run yet
    QVERIFY(desktop->bridge()->openPending());

    m_session->startup();
    // 384 is the enabled set with no file open. It becomes 388 below, once the file plays, against
    // 385 for a file that is opened but not played.
    QCOMPARE(player()->EnabledButtons(), 384);
    desktop->bridge()->runPending();
    QVERIFY(!desktop->bridge()->openPending());
    QCOMPARE(Form1->Caption(), QStringLiteral("Bazzo Gorble's - song.wav"));
    QCOMPARE(player()->EnabledButtons(), 388);
    QCOMPARE(player()->Mode(), mpPlaying);
    QCOMPARE(apptest::recent().recentpaths()[0], path);
    // The tag is 1 after this open and 0 in the tests where the open fails or the drop is refused.
    QCOMPARE(Form1->PopupMenu1->Tag, 1);
    QVERIFY(m_recorder->showings().isEmpty());
}

void TestDesktopOpen::commandLineFileWaitsForModalWindows()
{
    m_session->startup();
    const QString path = m_session->wav(QStringLiteral("song.wav"), 5000);
    auto* desktop = startdesktop(path);
    bool stillWaiting = false;
    // While the About box is up, the open waits; it runs once the box is gone.
    m_recorder->peekAt(QStringLiteral("TForm6"), [&](QWidget*) {
        desktop->bridge()->runPending();
        stillWaiting = desktop->bridge()->openPending() && player()->DeviceID() == 0;
    });
    Form1->CLICKabout(nullptr, mbLeft, 0, 0, 0);
    // Shows that the box really came up. The flag starts as false, so a callback that never ran
    // fails the next check as well.
    QVERIFY(m_recorder->windows().contains(QStringLiteral("TForm6")));
    QVERIFY(stillWaiting);
    desktop->bridge()->runPending();
    QCOMPARE(Form1->Caption(), QStringLiteral("Bazzo Gorble's - song.wav"));
    QCOMPARE(player()->Mode(), mpPlaying);
}

void TestDesktopOpen::commandLineFileThatFails()
{
    m_session->startup();
    // path() only names the file and no wav() call writes it, so the open must fail.
    auto* desktop = startdesktop(m_session->path(QStringLiteral("gone.wav")));
    desktop->bridge()->runPending();
    // The whole list is compared: two windows of this kind and no other. Afterwards the caption
    // names the fallback file, which is open but stopped.
    QCOMPARE(m_recorder->windows(), QStringList({"TForm5", "TForm5"}));
    QCOMPARE(Form1->Caption(), QStringLiteral("Bazzo Gorble's - Bazzo Gorble.wav"));
    QCOMPARE(player()->EnabledButtons(), 385); // the fallback is not played
    QVERIFY(player()->Mode() != mpPlaying);
    QCOMPARE(Form1->PopupMenu1->Tag, 0);
}

void TestDesktopOpen::noArgumentChangesNothing()
{
    // Started before start-up, as with a file on the command line, so the two cases differ in the
    // empty path alone.
    auto* desktop = startdesktop(QString());
    m_session->startup();
    desktop->bridge()->runPending();
    QVERIFY(!desktop->bridge()->openPending());
    QCOMPARE(Form1->Caption(), QStringLiteral("Bazzo Gorble's Media Player"));
    QCOMPARE(player()->EnabledButtons(), 384);
    QCOMPARE(player()->DeviceID(), 0);
    QVERIFY(m_recorder->showings().isEmpty());
}

void TestDesktopOpen::dropOfOneLocalFileOpens()
{
    m_session->startup();
    auto* desktop = startdesktop(QString());
    // Qt passes drag events to a widget only when it accepts drops.
    QVERIFY(Form1->acceptDrops());
    const QString path = m_session->wav(QStringLiteral("dropped.wav"), 5000);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QVERIFY(dragAndDrop(&data));
    // An accepted drop only leaves a request; the file is opened here.
    desktop->bridge()->runPending();
    QCOMPARE(Form1->Caption(), QStringLiteral("Bazzo Gorble's - dropped.wav"));
    QCOMPARE(player()->EnabledButtons(), 385); // opened, not played
    QVERIFY(player()->Mode() != mpPlaying);
    QCOMPARE(apptest::recent().recentpaths()[0], path);
}

void TestDesktopOpen::dropsThatAreRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("text") << "text";
    QTest::newRow("web link") << "web";
    QTest::newRow("two files") << "two";
    QTest::newRow("folder") << "folder";
    QTest::newRow("nothing") << "nothing";
}

void TestDesktopOpen::dropsThatAreRefused()
{
    QFETCH(QString, kind);
    m_session->startup();
    auto* desktop = startdesktop(QString());
    // Both files exist, so the "two" row is refused for the number of files, and the "text" row
    // although its text is the path of a file that would open.
    const QString one = m_session->wav(QStringLiteral("one.wav"));
    const QString two = m_session->wav(QStringLiteral("two.wav"));
    // The "nothing" row matches no branch below and leaves the data empty.
    QMimeData data;
    if (kind == "text")
        data.setText(one);
    else if (kind == "web")
        data.setUrls({QUrl(QStringLiteral("https://example.invalid/one.wav"))});
    else if (kind == "two")
        data.setUrls({QUrl::fromLocalFile(one), QUrl::fromLocalFile(two)});
    else if (kind == "folder")
        data.setUrls({QUrl::fromLocalFile(m_session->path(QStringLiteral("dir/")))});
    QVERIFY(!dragAndDrop(&data));

    // A drop that arrives anyway (without the drag's consent) is refused as well.
    QVERIFY(!desktoptest::drop(&data));
    // Gives a request left behind by mistake its chance to run, so that the checks below would
    // notice the opened file.
    desktop->bridge()->runPending();
    QVERIFY(!desktop->bridge()->openPending());
    QCOMPARE(Form1->Caption(), QStringLiteral("Bazzo Gorble's Media Player"));
    QCOMPARE(player()->DeviceID(), 0);
    QCOMPARE(Form1->PopupMenu1->Tag, 0);
}

QTEST_MAIN(TestDesktopOpen)
#include "tst_desktopopen.moc"
