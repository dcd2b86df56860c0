#include "desktop/SessionInhibitor.h"

#include "desktop/PlayerBridge.h"

#include <QGuiApplication>
#include <QWidget>

SessionInhibitor::SessionInhibitor(PlayerBridge* bridge, QWidget* window,
                                   std::optional<QDBusConnection> bus, QObject* parent)
    : QObject(parent), m_bridge(bridge), m_window(window)
{
    // The lambda is named first: clang-format 14 and 19 lay out a lambda among the arguments
    // differently.
    const auto windowOf = [this] { return windowId(); };
    if (bus)
        m_bus = new BusInhibitor(*bus, windowOf, this);
    connect(bridge, &PlayerBridge::changed, this, &SessionInhibitor::follow);
    follow();
}

// Played from the start, from where it stood, or again after its end: any announcement may
// be the one that changes what plays.
void SessionInhibitor::follow()
{
    using Level = BusInhibitor::Level;
    const bool playing = m_bridge->status() == PlayerBridge::Status::Playing;
    m_level = !playing               ? Level::None
              : m_bridge->hasVideo() ? Level::IdleAndSuspend
                                     : Level::Suspend;
    if (m_bus)
        m_bus->want(m_level);
    m_saver.suspend(m_level == Level::IdleAndSuspend);
}

// The portal's name for a window on X11; elsewhere the request names none.
QString SessionInhibitor::windowId() const
{
    if (!m_window || QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    return QStringLiteral("x11:%1").arg(quint64(m_window->winId()), 0, 16);
}
