// What the desktop adds to the program's start: the file named on the command line (handed to
// a running player, or opened and played once start-up has finished), drag and drop on the
// main window, and the MPRIS2 service. Started with no argument and no session bus, the player
// runs exactly as without it.
#pragma once

#include "app/Project1.h"

#include <QObject>

class DropOpener;
class MprisService;
class PlayerBridge;

class DesktopStart : public QObject {
    Q_OBJECT

public:
    // Lives as long as the main window: made its child once the windows exist.
    DesktopStart(QObject* mainWindow, const QString& path);

    PlayerBridge* bridge() const { return m_bridge; }
    // Null when there is no session bus.
    MprisService* service() const { return m_service; }

    // The hooks for the program entry, reading the command line of this process.
    static StartHooks hooks();

private:
    PlayerBridge* m_bridge;
    DropOpener* m_drops = nullptr;
    MprisService* m_service = nullptr;
};
