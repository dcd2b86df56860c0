// Which of Qt's window platforms the program starts on, chosen before the QApplication is made.
// The program places its windows itself (centring, the recent menu at a computed point, the
// splash above the main window) and shows movies in an X window: under a Wayland session it
// asks Qt for the X11 platform, served by XWayland, unless the user chose a platform. Without
// XWayland (no DISPLAY) it asks for Wayland, where the compositor places the windows. Qt ends
// the process with abort() when no platform plug-in can start, so the program first asks
// whether one can: the X server or the compositor answers, and for Wayland Qt's plug-in is
// installed.
#pragma once

#include <QByteArray>
#include <QString>

class DisplayPlatform {
public:
    // What the choice reads: QT_QPA_PLATFORM (or Qt's -platform option), XDG_SESSION_TYPE,
    // WAYLAND_DISPLAY and DISPLAY.
    struct Session {
        QByteArray chosen;
        QByteArray type;
        QByteArray waylandDisplay;
        QByteArray display;
    };

    // The platform to ask Qt for: the user's choice as it is; in a Wayland session (its type
    // or WAYLAND_DISPLAY says so) xcb where DISPLAY is set, else wayland; elsewhere nothing
    // (Qt's own default, xcb).
    static QByteArray preferred(const Session& session);

    // Call before the QApplication is made: sets QT_QPA_PLATFORM to the preferred platform and
    // returns an empty string when a platform of it can start, else one line that says why
    // none can.
    static QString choose(int argc, char** argv);

private:
    static Session current(int argc, char** argv);
    static QString cannotStart(const QByteArray& name, const Session& session);
    static bool waylandPluginInstalled();
};
