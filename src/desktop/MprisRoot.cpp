/*
 * Answers the desktop's questions about the player's identity with fixed values, and forwards the
 * two actions, raising and quitting, to the bridge.
 */
#include "desktop/MprisRoot.h"

#include "desktop/MimeTypes.h"
#include "desktop/PlayerBridge.h"

MprisRoot::MprisRoot(QObject* service, PlayerBridge* bridge)
    : QDBusAbstractAdaptor(service), m_bridge(bridge)
{
}

QString MprisRoot::Identity() const
{
    return QStringLiteral("Mad Bazzo Gorble's Media Player");
}

QString MprisRoot::DesktopEntry() const
{
    return QStringLiteral("gorble-player");
}

QStringList MprisRoot::SupportedUriSchemes() const
{
    return {QStringLiteral("file")};
}

QStringList MprisRoot::SupportedMimeTypes() const
{
    QStringList types;
    // The shared list holds plain C strings; they are converted on each read, in the list's order.
    for (const char* type : kSupportedMimeTypes)
        types << QString::fromLatin1(type);
    return types;
}

void MprisRoot::Raise()
{
    m_bridge->raise();
}

void MprisRoot::Quit()
{
    m_bridge->quit();
}
