#include "desktop/DesktopStart.h"

#include "desktop/CommandLine.h"
#include "desktop/DropOpener.h"
#include "desktop/Handover.h"
#include "desktop/MprisService.h"
#include "desktop/PlayerBridge.h"
#include "main_window/TForm1.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QWidget>

#include <cstdio>
#include <memory>

DesktopStart::DesktopStart(QObject* mainWindow, const QString& path)
    : QObject(mainWindow), m_bridge(new PlayerBridge(this))
{
    if (auto* window = qobject_cast<QWidget*>(mainWindow))
        m_drops = new DropOpener(window, m_bridge);
    if (desktop::sessionBusExpected()) {
        m_service = new MprisService(m_bridge, QDBusConnection::sessionBus(), this);
        if (!m_service->start()) {
            delete m_service;
            m_service = nullptr;
            std::fputs("gorble-player: no session bus; media keys will not reach the player\n",
                       stderr);
        }
    }
    m_bridge->requestOpen(path, true);
}

StartHooks DesktopStart::hooks()
{
    // The file is read once, before the windows exist, and opened once they do.
    auto path = std::make_shared<QString>();
    StartHooks hooks;
    hooks.handedover = [path] {
        *path = desktop::fileArgument(QCoreApplication::arguments());
        return !path->isEmpty() && desktop::sessionBusExpected() &&
               desktop::handOver(QDBusConnection::sessionBus(), *path);
    };
    hooks.formscreated = [path] { new DesktopStart(Form1, *path); };
    return hooks;
}
