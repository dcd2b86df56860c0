// The program's windows on a real X server with a window manager (openbox), as a user's
// desktop has them: run by with_desktop.sh. The window manager is asked to close a window, and
// what it was told about the window is read back from the X server.
#include "AppSession.h"

#include "errors/TForm5.h"
#include "errors/TForm7.h"
#include "main_window/TForm1.h"
#include "toolkit/TApplication.h"

#include <QGuiApplication>
#include <QTest>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

using namespace apptest;

namespace {

xcb_connection_t* connection()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_atom_t atom(const char* name)
{
    xcb_connection_t* c = connection();
    auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

QList<quint32> cardinals(const QWidget* w, const char* property, xcb_atom_t type)
{
    xcb_connection_t* c = connection();
    auto* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, xcb_window_t(w->winId()), atom(property), type, 0, 64), nullptr);
    QList<quint32> values;
    if (reply && reply->format == 32) {
        const auto* v = static_cast<const quint32*>(xcb_get_property_value(reply));
        for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
            values << v[i];
    }
    std::free(reply);
    return values;
}

// The frame's rectangle on the screen as the X server and the window manager have it: the
// client area's position on the root window grown by _NET_FRAME_EXTENTS.
QRect frameOnScreen(const QWidget* w)
{
    xcb_connection_t* c = connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    auto* at = xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, xcb_window_t(w->winId()), root, 0, 0), nullptr);
    const QList<quint32> e = cardinals(w, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL);
    QRect frame;
    if (at && e.size() == 4)
        frame = QRect(at->dst_x, at->dst_y, w->width(), w->height())
                    .adjusted(-int(e[0]), -int(e[2]), int(e[1]), int(e[3]));
    std::free(at);
    return frame;
}

// Asks the window manager to close a window, as a taskbar or pager does (_NET_CLOSE_WINDOW);
// the window manager then sends the window its close request (WM_DELETE_WINDOW).
void askWindowManagerToClose(const QWidget* w)
{
    xcb_connection_t* c = connection();
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(w->winId());
    event.type = atom("_NET_CLOSE_WINDOW");
    event.data.data32[0] = XCB_CURRENT_TIME;
    event.data.data32[1] = 2; // source: a pager
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(c);
}

// Once the window is on screen: what the window manager allows and has framed, then the
// window manager is asked to close it.
struct SeenOnScreen {
    QList<quint32> motif;
    QList<quint32> allowed;
    QRect frame;
};

void closeOnceMapped(TForm* form, SeenOnScreen& seen)
{
    auto* poll = new QTimer(form);
    QObject::connect(poll, &QTimer::timeout, form, [form, poll, &seen] {
        seen.allowed = cardinals(form, "_NET_WM_ALLOWED_ACTIONS", XCB_ATOM_ATOM);
        if (!form->isVisible() || seen.allowed.isEmpty())
            return;
        poll->deleteLater();
        seen.motif = cardinals(form, "_MOTIF_WM_HINTS", atom("_MOTIF_WM_HINTS"));
        seen.frame = frameOnScreen(form);
        askWindowManagerToClose(form);
    });
    poll->start(20);
}

} // namespace

class TestDesktop : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init() { m_session = std::make_unique<AppSession>(); }
    void cleanup() { m_session.reset(); }

    void criticalWindowClosedByTheWindowManagerEndsTheProgram();
    void errorWindowClosedByTheWindowManagerIsCancel();

private:
    std::unique_ptr<AppSession> m_session;
};

void TestDesktop::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server with a window manager (with_desktop.sh)");
}

void TestDesktop::criticalWindowClosedByTheWindowManagerEndsTheProgram()
{
    SeenOnScreen seen;
    closeOnceMapped(Form7, seen);
    QCOMPARE(Form7->ShowModal(), mrOk);
    QVERIFY(Application->Terminated());
    // A dialog without a system menu: it moves, and asks for nothing else, no close box either
    // (openbox offers one all the same; window managers that honour the functions do not).
    QCOMPARE(seen.motif.mid(0, 3), QList<quint32>({3, 4, 10}));
    QVERIFY(!seen.allowed.contains(atom("_NET_WM_ACTION_MAXIMIZE_HORZ")));
    // Its frame is centred on the screen.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QVERIFY2(std::abs(seen.frame.center().x() - screen.center().x()) <= 1 &&
                 std::abs(seen.frame.center().y() - screen.center().y()) <= 1,
             qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                            .arg(seen.frame.x())
                            .arg(seen.frame.y())
                            .arg(seen.frame.width())
                            .arg(seen.frame.height())));
}

void TestDesktop::errorWindowClosedByTheWindowManagerIsCancel()
{
    SeenOnScreen seen;
    closeOnceMapped(Form5, seen);
    QCOMPARE(Form5->ShowModal(), mrCancel);
    QVERIFY(!Application->Terminated());
    // A tool window: it moves and closes, nothing more.
    QCOMPARE(seen.motif.mid(0, 3), QList<quint32>({3, 36, 10}));
    QVERIFY(seen.allowed.contains(atom("_NET_WM_ACTION_CLOSE")));
    QVERIFY(!seen.allowed.contains(atom("_NET_WM_ACTION_MAXIMIZE_HORZ")));
}

QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
