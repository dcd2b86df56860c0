#include "desktop/X11ScreenSaver.h"

#include <QGuiApplication>

#include <xcb/screensaver.h>

#include <cstdio>
#include <cstdlib>

// Only the question whether the server has the extension, without waiting for its answer. No
// request of the extension itself goes out before that answer says it is present: xcb closes
// the whole connection on a request to an extension the server lacks, and XWayland (every
// GNOME and Plasma session on Wayland) has no MIT-SCREEN-SAVER.
X11ScreenSaver::X11ScreenSaver()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    m_connection = x11 ? x11->connection() : nullptr;
    if (m_connection)
        xcb_prefetch_extension_data(m_connection, &xcb_screensaver_id);
}

// At the end the X server lifts the suspension with our connection; said here too, for an
// end that keeps the connection (the tests', a session that goes on).
X11ScreenSaver::~X11ScreenSaver()
{
    suspend(false);
}

// Asked at the first movie, by which time the answer to the constructor's question has long
// arrived; the version is one round trip, once, and only to a server that has the extension.
bool X11ScreenSaver::usable()
{
    if (m_usable >= 0)
        return m_usable == 1;
    m_usable = 0;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(m_connection,
                                                                          &xcb_screensaver_id);
    if (!extension || !extension->present) {
        std::fprintf(stderr, "gorble-player: the X server has no MIT-SCREEN-SAVER extension; "
                             "its screen saver is held off through the session alone\n");
        return false;
    }
    xcb_screensaver_query_version_reply_t* version = xcb_screensaver_query_version_reply(
        m_connection, xcb_screensaver_query_version(m_connection, 1, 1), nullptr);
    // Suspend came with 1.1.
    if (version && (version->server_major_version > 1 ||
                    (version->server_major_version == 1 && version->server_minor_version >= 1)))
        m_usable = 1;
    std::free(version);
    return m_usable == 1;
}

void X11ScreenSaver::suspend(bool suspended)
{
    if (!m_connection || suspended == m_suspended || !usable())
        return;
    xcb_screensaver_suspend(m_connection, suspended ? 1 : 0);
    xcb_flush(m_connection);
    m_suspended = suspended;
}
