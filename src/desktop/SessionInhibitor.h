// What a desktop session expects while something plays: while a movie plays, its screen
// neither blanks nor dims nor locks; while anything plays, the machine does not go to sleep.
// Given back as soon as nothing plays (stop, pause, the end of the file, an open that failed)
// and at the player's end. It learns what plays from the player's own announcements and asks
// the session's services (BusInhibitor) and, on X11, the X server (X11ScreenSaver); none of
// it waits for an answer.
#pragma once

#include "desktop/BusInhibitor.h"
#include "desktop/X11ScreenSaver.h"

#include <QObject>
#include <QPointer>

#include <optional>

class PlayerBridge;
class QWidget;

class SessionInhibitor : public QObject {
    Q_OBJECT

public:
    // bus: the session bus, or none (the X server alone is asked); window: the main window,
    // named to the portal as the one that asks.
    SessionInhibitor(PlayerBridge* bridge, QWidget* window, std::optional<QDBusConnection> bus,
                     QObject* parent = nullptr);

    BusInhibitor::Level level() const { return m_level; }
    // Null without a session bus.
    BusInhibitor* bus() const { return m_bus; }

private:
    void follow();
    QString windowId() const;

    PlayerBridge* m_bridge;
    QPointer<QWidget> m_window;
    BusInhibitor* m_bus = nullptr;
    X11ScreenSaver m_saver;
    BusInhibitor::Level m_level = BusInhibitor::Level::None;
};
