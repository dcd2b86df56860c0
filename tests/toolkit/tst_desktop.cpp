// What the toolkit tells the desktop: the platform asked for in a Wayland session and the line
// that says why none can start, the application's title as the main window's icon name, and
// the main window's first paint before any timer of the program ticks.
#include "toolkit/DisplayPlatform.h"
#include "toolkit/TApplication.h"
#include "toolkit/TForm.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

class TTimerForm : public TForm {
    Q_OBJECT
public:
    Q_INVOKABLE void fastTick(TObject*) { ++ticks; }
    int ticks = 0;
};

class TSizeForm : public TForm {
    Q_OBJECT
};

namespace {
void setOrUnset(const char* name, const QByteArray& value)
{
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
}
} // namespace

class TestDesktop : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void platformChoice_data();
    void platformChoice();
    void nothingToReach_data();
    void nothingToReach();
    void titleIsTheMainWindowsIconName();
    void firstPaintComesBeforeTheFirstTick();
    void iconComesWithTheFirstShowing();
};

void TestDesktop::platformChoice_data()
{
    QTest::addColumn<QByteArray>("platform");
    QTest::addColumn<QByteArray>("session");
    QTest::addColumn<QByteArray>("waylandDisplay");
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QByteArray>("chosen");
    const QByteArray unset;
    const QByteArray wayland("wayland"), display(":0"), socket("wayland-0");
    QTest::newRow("wayland session") << unset << wayland << unset << display << QByteArray("xcb");
    QTest::newRow("wayland display only")
        << unset << unset << socket << display << QByteArray("xcb");
    QTest::newRow("user's own choice stays") << wayland << wayland << socket << display << wayland;
    QTest::newRow("user's list stays")
        << QByteArray("wayland;xcb") << unset << socket << unset << QByteArray("wayland;xcb");
    QTest::newRow("no XWayland to reach") << unset << wayland << socket << unset << wayland;
    QTest::newRow("x11 session") << unset << QByteArray("x11") << unset << display << unset;
    QTest::newRow("no session at all") << unset << unset << unset << unset << unset;
}

void TestDesktop::platformChoice()
{
    QFETCH(QByteArray, platform);
    QFETCH(QByteArray, session);
    QFETCH(QByteArray, waylandDisplay);
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, chosen);
    QCOMPARE(DisplayPlatform::preferred({platform, session, waylandDisplay, display}), chosen);
}

// Where neither the X server nor the compositor answers, the choice says so in one line
// instead of letting Qt abort; a platform this check does not know is left to Qt.
void TestDesktop::nothingToReach_data()
{
    QTest::addColumn<QByteArray>("platform");
    QTest::addColumn<QByteArray>("waylandDisplay");
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QString>("why");
    const QByteArray unset;
    const QByteArray nowhere("gorble-nowhere"), deadX(":4711");
    QTest::newRow("X display that does not answer")
        << unset << unset << deadX << QStringLiteral("the X display :4711 does not answer");
    QTest::newRow("no X display at all")
        << unset << unset << unset << QStringLiteral("no X display (DISPLAY is not set)");
    QTest::newRow("Wayland without XWayland, compositor gone")
        << unset << nowhere << unset
        << QStringLiteral("the Wayland compositor gorble-nowhere does not answer");
    QTest::newRow("a list of two, neither there")
        << QByteArray("wayland;xcb") << nowhere << deadX
        << QStringLiteral("the Wayland compositor gorble-nowhere does not answer; "
                          "the X display :4711 does not answer");
    QTest::newRow("offscreen is Qt's to judge")
        << QByteArray("offscreen") << unset << unset << QString();
}

void TestDesktop::nothingToReach()
{
    QFETCH(QByteArray, platform);
    QFETCH(QByteArray, waylandDisplay);
    QFETCH(QByteArray, display);
    QFETCH(QString, why);
    const char* names[] = {"QT_QPA_PLATFORM", "XDG_SESSION_TYPE", "WAYLAND_DISPLAY", "DISPLAY"};
    QByteArray saved[4];
    for (int i = 0; i < 4; ++i)
        saved[i] = qEnvironmentVariableIsSet(names[i]) ? qgetenv(names[i]) : QByteArray();
    setOrUnset("QT_QPA_PLATFORM", platform);
    setOrUnset("XDG_SESSION_TYPE", QByteArray());
    setOrUnset("WAYLAND_DISPLAY", waylandDisplay);
    setOrUnset("DISPLAY", display);
    char program[] = "gorble-player";
    char* argv[] = {program, nullptr};
    const QString result = DisplayPlatform::choose(1, argv);
    for (int i = 0; i < 4; ++i)
        setOrUnset(names[i], saved[i]);
    QCOMPARE(result, why.isEmpty() ? why : QStringLiteral("no window can be opened: ") + why);
}

void TestDesktop::titleIsTheMainWindowsIconName()
{
    TApplication app;
    // Set before the windows exist, as the program entry does.
    app.setTitle(QStringLiteral("Mad Bazzo Gorble's Media Player"));
    TSizeForm* main = nullptr;
    TSizeForm* other = nullptr;
    app.CreateForm(main);
    app.CreateForm(other);
    QCOMPARE(main->windowIconText(), QStringLiteral("Mad Bazzo Gorble's Media Player"));
    app.setTitle(QStringLiteral("Gorble's - tune.wav"));
    QCOMPARE(main->windowIconText(), QStringLiteral("Gorble's - tune.wav"));
    // Only the main window has a taskbar button to name.
    QVERIFY(other->windowIconText().isEmpty() || other->windowIconText() == other->Caption());
}

void TestDesktop::firstPaintComesBeforeTheFirstTick()
{
    TApplication app;
    TTimerForm* form = nullptr;
    app.CreateForm(form);
    form->findChild<QObject*>(QStringLiteral("Fast"))->setProperty("Enabled", true);
    // The timer is overdue by the time the run loop shows the window.
    QThread::msleep(40);
    app.showMainForm();
    QVERIFY(form->Painted());
    QCOMPARE(form->ticks, 0);
    QTRY_VERIFY(form->ticks > 0);
}

// A window's icon is read when it is first shown, and the main window's only once it is
// painted; the main window's icon then goes to every window the program does not lay out.
void TestDesktop::iconComesWithTheFirstShowing()
{
    QTemporaryDir dir;
    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    QVERIFY(picture.save(dir.filePath(QStringLiteral("icon.png"))));
    QVERIFY(picture.scaled(16, 16).save(dir.filePath(QStringLiteral("icon-16.png"))));
    const QString icon = dir.filePath(QStringLiteral("icon.png"));
    TApplication app;
    TSizeForm* main = nullptr;
    TSizeForm* other = nullptr;
    app.CreateForm(main);
    app.CreateForm(other);
    main->setIcon(icon);
    other->setIcon(icon);
    // An icon of its own, not the application's that a window shows without one.
    const auto hasOwnIcon = [](QWidget* w) { return w->testAttribute(Qt::WA_SetWindowIcon); };
    QVERIFY(!hasOwnIcon(main));
    QVERIFY(!hasOwnIcon(other));
    other->Show();
    QCOMPARE(other->windowIcon().availableSizes(), QList<QSize>({QSize(32, 32), QSize(16, 16)}));
    app.showMainForm();
    QVERIFY(main->Painted());
    QCOMPARE(main->windowIcon().availableSizes().size(), 2);
    QCOMPARE(QApplication::windowIcon().cacheKey(), main->windowIcon().cacheKey());
    // Held back, a shown window has none until it is let go.
    TSizeForm* third = nullptr;
    app.CreateForm(third);
    third->setIcon(icon);
    third->holdIcon(true);
    third->Show();
    QVERIFY(!hasOwnIcon(third));
    third->holdIcon(false);
    QVERIFY(hasOwnIcon(third));
    QCOMPARE(third->windowIcon().availableSizes().size(), 2);
}

QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
