/*
 * Talks to the X server over Qt's own xcb connection to learn a window's frame size and to set
 * hints that the window manager reads. Each public call fetches the connection first and gives up
 * quietly when there is none, as on another platform. Reads wait for the server's reply, while
 * changes are only queued and therefore end with a flush.
 */
#include "X11Hints.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// How long a window manager that offers to tell its frame may take to answer. openbox answers
// within a millisecond on an idle machine, but far later on a busy one; past this the window
// is placed on a guessed frame.
constexpr int kFrameExtentsWaitMs = 1500;

// xcb hands out replies allocated with malloc, which the caller must release with free, not
// delete.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using XcbReply = std::unique_ptr<T, FreeDeleter>;

xcb_connection_t* connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The 0 asks the server to create the atom if it does not exist yet, so XCB_ATOM_NONE comes back
// only when the request fails. Each call is a round trip to the server.
xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    const XcbReply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Takes the first screen's root, whichever screen a window is on.
xcb_window_t rootOf(xcb_connection_t* c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

XcbReply<xcb_get_property_reply_t> property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t prop,
                                            xcb_atom_t type)
{
    // The length counts 32-bit units, so at most 4096 bytes, or 1024 atoms, are read. The property
    // is left in place, and an error shows only as a null reply.
    return XcbReply<xcb_get_property_reply_t>(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, prop, type, 0, 1024), nullptr));
}

bool windowManagerRuns(xcb_connection_t* c)
{
    const auto reply = property(c, rootOf(c), atom(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW);
    // A missing property still yields a reply, but with format 0; one window id takes 4 bytes.
    return reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) >= 4;
}

// The window manager lists what it understands in _NET_SUPPORTED on the root window.
bool windowManagerSupports(xcb_connection_t* c, xcb_atom_t what)
{
    const auto reply = property(c, rootOf(c), atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM);
    if (!reply || reply->format != 32)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::find(atoms, atoms + count, what) != atoms + count;
}

// Needs four 32-bit values, 16 bytes. The property's order differs from that of QMargins: 1, 2,
// 20, 5 becomes left 1, top 20, right 2, bottom 5.
std::optional<QMargins> readExtents(xcb_connection_t* c, xcb_window_t w, xcb_atom_t prop)
{
    const auto reply = property(c, w, prop, XCB_ATOM_CARDINAL);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 16)
        return std::nullopt;
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    // left, right, top, bottom
    return QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
}

void sendToRoot(xcb_connection_t* c, xcb_window_t w, xcb_atom_t type,
                const std::array<uint32_t, 5>& data)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = w;
    event.type = type;
    std::memcpy(event.data.data32, data.data(), sizeof(uint32_t) * data.size());
    // The message names w but goes to the root window, where the window manager listens through
    // these two event masks.
    xcb_send_event(c, 0, rootOf(c),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
}

} // namespace

bool X11Hints::available()
{
    return connection() != nullptr;
}

// Tells three outcomes apart: measured margins, zero margins when no window manager runs and so
// nothing draws a frame, and nullopt when the frame cannot be learnt. The wait blocks the calling
// thread, and no Qt events are handled meanwhile.
std::optional<QMargins> X11Hints::frameExtents(QWidget* window)
{
    xcb_connection_t* c = connection();
    if (!c)
        return std::nullopt;
    if (!windowManagerRuns(c))
        return QMargins();
    const xcb_atom_t request = atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    if (!windowManagerSupports(c, request))
        return std::nullopt;
    const auto w = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t extents = atom(c, "_NET_FRAME_EXTENTS");
    // Removed before the request is sent, so that a value found by the loop below is a new one and
    // not left from earlier.
    xcb_delete_property(c, w, extents);
    sendToRoot(c, w, request, {});
    xcb_flush(c);
    const QDeadlineTimer deadline(kFrameExtentsWaitMs);
    // The property is read at least once, then about every half millisecond until it appears or
    // the deadline passes.
    do {
        if (auto margins = readExtents(c, w, extents))
            return margins;
        QThread::usleep(500);
    } while (!deadline.hasExpired());
    return std::nullopt;
}

void X11Hints::setIconName(QWidget* window, const QString& name)
{
    xcb_connection_t* c = connection();
    // winId() would create a native window that does not exist yet; the test keeps this call from
    // doing so.
    if (!c || !window->testAttribute(Qt::WA_WState_Created))
        return;
    const auto w = static_cast<xcb_window_t>(window->winId());
    const QByteArray utf8 = name.toUtf8();
    const QByteArray latin1 = name.toLatin1();
    // The name is written twice: as UTF-8 for window managers that read the newer property, and as
    // Latin-1 for the older one, whose STRING type holds no more than that.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_ICON_NAME"),
                        atom(c, "UTF8_STRING"), 8, utf8.size(), utf8.constData());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_ICON_NAME, XCB_ATOM_STRING, 8,
                        latin1.size(), latin1.constData());
    xcb_flush(c);
}

void X11Hints::setSkipTaskbar(QWidget* window)
{
    xcb_connection_t* c = connection();
    if (!c)
        return;
    const auto w = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t state = atom(c, "_NET_WM_STATE");
    const xcb_atom_t skip = atom(c, "_NET_WM_STATE_SKIP_TASKBAR");
    // Qt adds its own states to this property when it maps the window; ours stays with them.
    if (const auto reply = property(c, w, state, XCB_ATOM_ATOM); reply && reply->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        const int count = xcb_get_property_value_length(reply.get()) / 4;
        // Already listed, so appending again would only make a duplicate.
        if (std::find(atoms, atoms + count, skip) != atoms + count)
            return;
    }
    // Appending keeps the states already in the property, where a replace would drop them.
    xcb_change_property(c, XCB_PROP_MODE_APPEND, w, state, XCB_ATOM_ATOM, 32, 1, &skip);
    xcb_flush(c);
}

void X11Hints::setMotifHints(QWidget* window, unsigned functions, unsigned decorations)
{
    xcb_connection_t* c = connection();
    if (!c)
        return;
    const auto w = static_cast<xcb_window_t>(window->winId());
    // These flag bits mark the functions and decorations fields as valid; the last two fields of
    // the array stay zero and unmarked.
    constexpr uint32_t kFunctionsAndDecorations = 1 | 2;
    const std::array<uint32_t, 5> hints{kFunctionsAndDecorations, functions, decorations, 0, 0};
    const xcb_atom_t motif = atom(c, "_MOTIF_WM_HINTS");
    // This property's type is the same atom as its name, hence motif twice.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, motif, motif, 32, hints.size(), hints.data());
    xcb_flush(c);
}
