// What the desktop adds to the program's start: the file named on the command line (handed to
// a running player, or opened and played once start-up has finished), drag and drop on the
// main window, the MPRIS2 service, and what the session is asked while the player plays (no
// blanking, no suspend). Started with no argument and no session bus, the player runs as
// without it, but for the X server's screen saver, which it holds off while a movie plays.
#pragma once

#include <QObject>
#include <QString>

class DropOpener;
class MprisService;
class PlayerBridge;
class PlayerHost;
class SessionInhibitor;

class DesktopStart : public QObject {
    Q_OBJECT

public:
    // Takes the host that the program's entry made and lives as long as its main window.
    DesktopStart(PlayerHost* host, const QString& path);

    PlayerBridge* bridge() const { return m_bridge; }
    // Null when there is no session bus.
    MprisService* service() const { return m_service; }
    SessionInhibitor* inhibitor() const { return m_inhibitor; }

private:
    PlayerBridge* m_bridge;
    DropOpener* m_drops = nullptr;
    MprisService* m_service = nullptr;
    SessionInhibitor* m_inhibitor = nullptr;
};
