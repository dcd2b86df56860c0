// The X server's own screen saver (and its display power saving), held off while a movie
// plays, through the MIT-SCREEN-SAVER extension's suspend: it works on any X11 desktop,
// with no session service at all. The server ends the suspension by itself when our
// connection closes, so a player that dies leaves the saver as it found it. Off X11, and on
// a server without the extension (1.1 or later, asked for before any request of it), it does
// nothing, and says so once.
#pragma once

#include <xcb/xcb.h>

class X11ScreenSaver {
public:
    // Asks the server whether it has the extension, without waiting for its answer.
    X11ScreenSaver();
    ~X11ScreenSaver();
    X11ScreenSaver(const X11ScreenSaver&) = delete;
    X11ScreenSaver& operator=(const X11ScreenSaver&) = delete;

    // A request without a reply: nothing waits for the server.
    void suspend(bool suspended);
    bool suspended() const { return m_suspended; }

private:
    bool usable();

    xcb_connection_t* m_connection = nullptr;
    int m_usable = -1; // not known yet
    bool m_suspended = false;
};
