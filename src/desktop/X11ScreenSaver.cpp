#include "desktop/X11ScreenSaver.h"

#include <QGuiApplication>

#include <xcb/screensaver.h>

#include <cstdlib>

X11ScreenSaver::X11ScreenSaver()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    m_connection = x11 ? x11->connection() : nullptr;
    if (!m_connection)
        return;
    xcb_prefetch_extension_data(m_connection, &xcb_screensaver_id);
    m_versionCookie = xcb_screensaver_query_version(m_connection, 1, 1).sequence;
}

// At the end the X server lifts the suspension with our connection; said here too, for an
// end that keeps the connection (the tests', a session that goes on).
X11ScreenSaver::~X11ScreenSaver()
{
    suspend(false);
    if (m_connection && m_usable < 0)
        xcb_discard_reply(m_connection, m_versionCookie);
}

// The answers to what the constructor asked have long arrived by the first movie.
bool X11ScreenSaver::usable()
{
    if (m_usable >= 0)
        return m_usable == 1;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(m_connection,
                                                                          &xcb_screensaver_id);
    xcb_screensaver_query_version_reply_t* version = xcb_screensaver_query_version_reply(
        m_connection, xcb_screensaver_query_version_cookie_t{m_versionCookie}, nullptr);
    m_usable = extension && extension->present && version &&
                       (version->server_major_version > 1 ||
                        (version->server_major_version == 1 && version->server_minor_version >= 1))
                   ? 1
                   : 0;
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
