// What the window manager is told about a window on X11, and what it tells back: the frame it
// will draw (asked before the window is mapped, so that a window can be placed by its frame
// without a visible jump), the icon name that taskbars and pagers show, the taskbar entry,
// and which caption buttons and functions the frame offers. Off X11 (Qt's offscreen platform,
// for one) every call does nothing and frameExtents() has no answer.
#pragma once

#include <QMargins>
#include <QString>

#include <optional>

class QWidget;

class X11Hints {
public:
    // The _MOTIF_WM_HINTS bits this program asks for.
    enum Function {
        FuncResize = 2,
        FuncMove = 4,
        FuncMinimize = 8,
        FuncMaximize = 16,
        FuncClose = 32
    };
    enum Decoration {
        DecorBorder = 2,
        DecorResizeHandle = 4,
        DecorTitle = 8,
        DecorMenu = 16,
        DecorMinimize = 32,
        DecorMaximize = 64
    };

    // True when the application runs on X11 with a connection to the server.
    static bool available();
    // The frame the window manager puts around the (created, not yet mapped) window: asked with
    // _NET_REQUEST_FRAME_EXTENTS and read from _NET_FRAME_EXTENTS, waiting a bounded time.
    // Zero margins when no window manager runs; no answer off X11 or when none comes in time.
    static std::optional<QMargins> frameExtents(QWidget* window);
    // WM_ICON_NAME and _NET_WM_ICON_NAME.
    static void setIconName(QWidget* window, const QString& name);
    // Adds _NET_WM_STATE_SKIP_TASKBAR to a window that is not mapped (a window manager drops
    // _NET_WM_STATE when a window is withdrawn, so this goes before every showing).
    static void setSkipTaskbar(QWidget* window);
    static void setMotifHints(QWidget* window, unsigned functions, unsigned decorations);
};
