// The program places its windows itself (centring, the recent menu at a computed point, the
// splash above the main window) and shows movies in an X window: under a Wayland session it
// asks Qt for the X11 platform, served by XWayland, unless the user chose a platform.
#pragma once

class X11Platform {
public:
    // Call before the QApplication is made. Sets QT_QPA_PLATFORM=xcb when the session is
    // Wayland (XDG_SESSION_TYPE=wayland or WAYLAND_DISPLAY set), QT_QPA_PLATFORM is unset and
    // an X display (DISPLAY) is there to reach; otherwise changes nothing.
    static void preferOnWayland();
};
