#include "X11Platform.h"

#include <QByteArray>
#include <QtGlobal>

void X11Platform::preferOnWayland()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return;
    const bool wayland = qgetenv("XDG_SESSION_TYPE") == "wayland"
                         || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    // Without XWayland there is no X display, and Wayland is still better than no window.
    if (wayland && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}
