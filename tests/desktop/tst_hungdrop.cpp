// A file dragged from a share that stopped answering (a real FUSE file system whose stats of
// the file block): the window asks the share once per drag, waits for it only briefly, refuses
// the drag, and asks again once the share answers. Skipped where FUSE cannot be used.
#include "AppSession.h"
#include "HungShare.h"
#include "ShareTestMain.h"
#include "Timed.h"
#include "WindowDrags.h"

#include "app/DesktopLink.h"
#include "desktop/DesktopStart.h"
#include "desktop/PlayerBridge.h"
#include "main_window/TForm1.h"
#include "media/base/BoundedStep.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <memory>

using namespace apptest;
using namespace desktoptest;

namespace {

// Far below the half second that any one command may hold the window, with room for a busy
// machine's scheduling.
constexpr qint64 kEnterBoundMs = 400;
// A drag move asks nothing, so it takes no time worth the name.
constexpr qint64 kMoveBoundMs = 100;

using fixtures::timed;

} // namespace

class TestHungDrop : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void dragFromShareThatHangsIsRefusedAtOnce();
    void eachDragAsksTheShareOnce();

private:
    // A short WAV on the share, under `name`; its path as the desktop would name it.
    QUrl fileOnShare(const QString& name);
    void shareAnswers();

    HungShare m_share;
    std::unique_ptr<AppSession> m_session;
};

void TestHungDrop::initTestCase()
{
    // No session bus in these tests: the player must go without one, quietly.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("XDG_RUNTIME_DIR", QDir::tempPath().toUtf8() + "/gorble-no-bus-here");
    QVERIFY(m_share.start());
}

void TestHungDrop::init()
{
    m_session = std::make_unique<AppSession>();
    m_session->startup();
}

// Whatever a test left blocked ends before the next one starts.
void TestHungDrop::cleanup()
{
    shareAnswers();
    m_session.reset();
}

QUrl TestHungDrop::fileOnShare(const QString& name)
{
    QFile::copy(m_session->wav(name), m_share.sourcePath(name));
    return QUrl::fromLocalFile(m_share.sharedPath(name));
}

void TestHungDrop::shareAnswers()
{
    m_share.release();
    QTRY_COMPARE_WITH_TIMEOUT(BoundedStep::pending(), 0, 15000);
}

void TestHungDrop::dragFromShareThatHangsIsRefusedAtOnce()
{
    auto* desktop = startdesktop(QString());
    const QString name = QStringLiteral("song.wav");
    QMimeData data;
    data.setUrls({fileOnShare(name)});
    m_share.setRule(name, QStringLiteral("stat"), 0);
    const HungShare::Wake wake(m_share);

    bool taken = true;
    QVERIFY(timed("drag enter", [&] { taken = dragEnter(&data); }) < kEnterBoundMs);
    QVERIFY(!taken);
    QTRY_COMPARE(m_share.count(QStringLiteral("blocked"), name), 1); // the stat did reach it
    QCOMPARE(BoundedStep::pending(), 1);

    // The drag's moves, a new drag of the same file and its drop ask the share nothing more:
    // its stat has not come back yet.
    QVERIFY(timed("drag moves", [&] { taken = dragMove(&data) || dragMove(&data); }) <
            kMoveBoundMs);
    QVERIFY(!taken);
    dragLeave();
    QVERIFY(timed("drag enter again", [&] { taken = dragEnter(&data) || drop(&data); }) <
            kMoveBoundMs);
    QVERIFY(!taken);
    QCOMPARE(BoundedStep::pending(), 1);
    QCOMPARE(m_share.count(QStringLiteral("blocked"), name), 1);
    desktop->bridge()->runPending();
    QVERIFY(!desktop->bridge()->openPending());
    QCOMPARE(Form1->MediaPlayer1->DeviceID(), 0);

    // Once the share answers, the abandoned check ends, and the next drag of the file is asked
    // anew and opens it.
    shareAnswers();
    QCoreApplication::processEvents(); // the check's late end, which forgets the file
    QVERIFY(dragAndDrop(&data));
    desktop->bridge()->runPending();
    QCOMPARE(Form1->Caption(), QStringLiteral("Bazzo Gorble's - song.wav"));
}

// On a share that answers, the drag's enter asks; its moves and its drop take that answer.
void TestHungDrop::eachDragAsksTheShareOnce()
{
    auto* desktop = startdesktop(QString());
    const QString name = QStringLiteral("answers.wav");
    const QString stat = QStringLiteral("stat");
    QMimeData data;
    data.setUrls({fileOnShare(name)});
    QVERIFY(dragEnter(&data));
    const int asked = m_share.count(stat, name);
    QVERIFY(asked > 0);
    for (int move = 0; move < 10; ++move)
        QVERIFY(dragMove(&data));
    QVERIFY(drop(&data));
    QCOMPARE(m_share.count(stat, name), asked);
    desktop->bridge()->runPending();
    QCOMPARE(Form1->Caption(), QStringLiteral("Bazzo Gorble's - answers.wav"));

    // A drag that left, and the next one, ask anew: the file may be another by then.
    for (int drag = 0; drag < 2; ++drag) {
        const int before = m_share.count(stat, name);
        QVERIFY(dragEnter(&data));
        QVERIFY(m_share.count(stat, name) > before);
        dragLeave();
    }
}

int main(int argc, char** argv)
{
    return runOnShare<TestHungDrop>(argc, argv);
}

#include "tst_hungdrop.moc"
