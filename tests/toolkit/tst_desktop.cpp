// What the toolkit tells the desktop: the platform asked for in a Wayland session, the
// application's title as the main window's icon name, and the main window's first paint
// before any timer of the program ticks.
#include "toolkit/TApplication.h"
#include "toolkit/TForm.h"
#include "toolkit/X11Platform.h"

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
    void titleIsTheMainWindowsIconName();
    void firstPaintComesBeforeTheFirstTick();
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
    QTest::newRow("wayland display only") << unset << unset << socket << display
                                          << QByteArray("xcb");
    QTest::newRow("user's own choice stays") << wayland << wayland << socket << display
                                             << wayland;
    QTest::newRow("no XWayland to reach") << unset << wayland << socket << unset << unset;
    QTest::newRow("x11 session") << unset << QByteArray("x11") << unset << display << unset;
}

void TestDesktop::platformChoice()
{
    QFETCH(QByteArray, platform);
    QFETCH(QByteArray, session);
    QFETCH(QByteArray, waylandDisplay);
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, chosen);
    const QByteArray saved[] = {qgetenv("QT_QPA_PLATFORM"), qgetenv("XDG_SESSION_TYPE"),
                                qgetenv("WAYLAND_DISPLAY"), qgetenv("DISPLAY")};
    setOrUnset("QT_QPA_PLATFORM", platform);
    setOrUnset("XDG_SESSION_TYPE", session);
    setOrUnset("WAYLAND_DISPLAY", waylandDisplay);
    setOrUnset("DISPLAY", display);
    X11Platform::preferOnWayland();
    const QByteArray result = qEnvironmentVariableIsSet("QT_QPA_PLATFORM")
                                  ? qgetenv("QT_QPA_PLATFORM") : QByteArray();
    qputenv("QT_QPA_PLATFORM", saved[0]);
    setOrUnset("XDG_SESSION_TYPE", saved[1].isEmpty() ? QByteArray() : saved[1]);
    setOrUnset("WAYLAND_DISPLAY", saved[2].isEmpty() ? QByteArray() : saved[2]);
    setOrUnset("DISPLAY", saved[3].isEmpty() ? QByteArray() : saved[3]);
    QCOMPARE(result, chosen);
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

QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
