/*
 * Publishes the player on D-Bus and turns the bridge's change signals into PropertiesChanged
 * messages. start() has to succeed first: it registers the object, claims a name and takes a first
 * snapshot. A non-empty m_busName marks that state, and without it both the refresh path and the
 * destructor do nothing. From then on a change queues one refresh, which compares a new snapshot
 * with m_last and sends only the differences.
 */
#include "desktop/MprisService.h"

#include "desktop/Handover.h"
#include "desktop/MprisPlayer.h"
#include "desktop/MprisRoot.h"
#include "desktop/PlayerBridge.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace {
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
} // namespace

const QString MprisService::kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString MprisService::kBusName = QStringLiteral("org.mpris.MediaPlayer2.gorble");

MprisService::MprisService(PlayerBridge* bridge, const QDBusConnection& bus, QObject* parent)
    : QObject(parent), m_bridge(bridge), m_bus(bus), m_root(new MprisRoot(this, bridge)),
      m_player(new MprisPlayer(this, bridge, bus))
{
    connect(bridge, &PlayerBridge::changed, this, &MprisService::refreshSoon);
}

MprisService::~MprisService()
{
    if (m_busName.isEmpty())
        return;
    m_bus.unregisterService(m_busName);
    m_bus.unregisterObject(kObjectPath);
}

bool MprisService::start()
{
    // The object goes up before any name, so a client that sees the name appear already finds the
    // object behind it.
    if (!m_bus.isConnected() || !desktop::boundedNames(m_bus) ||
        !m_bus.registerObject(kObjectPath, this, QDBusConnection::ExportAdaptors))
        return false;
    // A second player takes a name of its own, as MPRIS2 allows.
    const QString instance =
        QStringLiteral("%1.instance%2").arg(kBusName).arg(QCoreApplication::applicationPid());
    // The first free name wins: with process id 4321 the second choice is
    // org.mpris.MediaPlayer2.gorble.instance4321.
    for (const QString& name : {kBusName, instance}) {
        if (m_bus.registerService(name)) {
            m_busName = name;
            break;
        }
    }
    if (m_busName.isEmpty()) {
        m_bus.unregisterObject(kObjectPath);
        return false;
    }
    // The baseline for refresh(); with an empty m_last the first comparison would report every
    // property as changed.
    m_last = watched();
    return true;
}

// The player's properties that announce their changes; Position does not, as MPRIS2 has it.
QVariantMap MprisService::watched() const
{
    return {
        {QStringLiteral("PlaybackStatus"), m_player->PlaybackStatus()},
        {QStringLiteral("Metadata"), m_player->Metadata()},
        {QStringLiteral("Volume"), m_player->Volume()},
        {QStringLiteral("CanPlay"), m_player->CanPlay()},
        {QStringLiteral("CanPause"), m_player->CanPause()},
        {QStringLiteral("CanGoPrevious"), m_player->CanGoPrevious()},
        {QStringLiteral("CanSeek"), m_player->CanSeek()},
    };
}

void MprisService::refreshSoon()
{
    // The flag stays set until refresh() runs, so a burst of five signals queues a single call.
    if (m_refreshQueued || m_busName.isEmpty())
        return;
    m_refreshQueued = true;
    QMetaObject::invokeMethod(this, &MprisService::refresh, Qt::QueuedConnection);
}

void MprisService::refresh()
{
    m_refreshQueued = false;
    if (m_busName.isEmpty())
        return;
    const QVariantMap now = watched();
    QVariantMap changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        // When Volume goes from 1.0 to 0.5 and the rest stands still, changed holds Volume alone.
        if (m_last.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    }
    m_last = now;
    if (!changed.isEmpty())
        announce(changed);
}

void MprisService::announce(const QVariantMap& changed)
{
    QDBusMessage signal = QDBusMessage::createSignal(
        kObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("PropertiesChanged"));
    // The empty last argument is the list of properties named without a value; here each change
    // carries its new value.
    signal << kPlayerInterface << changed << QStringList();
    m_bus.send(signal);
}
