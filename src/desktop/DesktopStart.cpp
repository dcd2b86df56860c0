/*
 * Builds the desktop parts around one PlayerBridge, which they share, and ends by passing it the
 * path to open.
 */
#include "desktop/DesktopStart.h"

#include "desktop/DropOpener.h"
#include "desktop/Handover.h"
#include "desktop/MprisService.h"
#include "desktop/PlayerBridge.h"
#include "desktop/PlayerHost.h"
#include "desktop/SessionInhibitor.h"

#include <QDBusConnection>
#include <QWidget>

#include <cstdio>
#include <optional>

DesktopStart::DesktopStart(PlayerHost* host, const QString& path)
    : QObject(host->mainWindow()), m_bridge(new PlayerBridge(host, this))
{
    // This object is the main window's child and now the host's parent, so the window's deletion
    // takes both along.
    host->setParent(this);
    if (QWidget* window = host->mainWindow())
        m_drops = new DropOpener(window, m_bridge);
    // Stays empty unless the service started, so the inhibitor is given a session bus only when
    // one has proved usable.
    std::optional<QDBusConnection> bus;
    if (desktop::sessionBusExpected()) {
        m_service = new MprisService(m_bridge, QDBusConnection::sessionBus(), this);
        if (m_service->start()) {
            bus = QDBusConnection::sessionBus();
        } else {
            delete m_service;
            m_service = nullptr;
            std::fputs("gorble-player: no session bus; media keys will not reach the player\n",
                       stderr);
        }
    }
    m_inhibitor = new SessionInhibitor(m_bridge, host->mainWindow(), bus, this);
    m_bridge->requestOpen(path, true);
}
