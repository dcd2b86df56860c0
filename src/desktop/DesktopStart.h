// What the desktop adds to the program's start: the file named on the command line (handed to
// a running player, or opened and played once start-up has finished), drag and drop on the
// main window, and the MPRIS2 service. Started with no argument and no session bus, the player
// runs exactly as without it.
#pragma once

#include <QObject>
#include <QString>

class DropOpener;
class MprisService;
class PlayerBridge;
class PlayerHost;

class DesktopStart : public QObject {
    Q_OBJECT

public:
    // Takes the host that the program's entry made and lives as long as its main window.
    DesktopStart(PlayerHost* host, const QString& path);

    PlayerBridge* bridge() const { return m_bridge; }
    // Null when there is no session bus.
    MprisService* service() const { return m_service; }

private:
    PlayerBridge* m_bridge;
    DropOpener* m_drops = nullptr;
    MprisService* m_service = nullptr;
};
