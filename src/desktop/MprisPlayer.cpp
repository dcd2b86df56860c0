#include "desktop/MprisPlayer.h"

#include "desktop/CommandLine.h"
#include "desktop/PlayerBridge.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QUrl>

MprisPlayer::MprisPlayer(QObject* service, PlayerBridge* bridge, const QDBusConnection& bus)
    : QDBusAbstractAdaptor(service), m_bridge(bridge), m_bus(bus)
{
}

QString MprisPlayer::PlaybackStatus() const
{
    switch (m_bridge->status()) {
    case PlayerBridge::Status::Playing: return QStringLiteral("Playing");
    case PlayerBridge::Status::Paused: return QStringLiteral("Paused");
    case PlayerBridge::Status::Stopped: break;
    }
    return QStringLiteral("Stopped");
}

namespace {
// What follows the last "/" of the path.
QString fileNameOf(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}
} // namespace

QDBusObjectPath MprisPlayer::trackId(int deviceId)
{
    return QDBusObjectPath(QStringLiteral("/org/gorble/player/track/%1").arg(deviceId));
}

QVariantMap MprisPlayer::Metadata() const
{
    const PlayerBridge::Track track = m_bridge->track();
    if (track.id == 0)
        return {};
    const QString url = QUrl::fromLocalFile(track.path).toString(QUrl::FullyEncoded);
    QVariantMap metadata{
        {QStringLiteral("mpris:trackid"), QVariant::fromValue(trackId(track.id))},
        {QStringLiteral("xesam:url"), url},
        {QStringLiteral("xesam:title"), fileNameOf(track.path)},
    };
    if (track.lengthMs > 0)
        metadata.insert(QStringLiteral("mpris:length"), qlonglong(track.lengthMs) * 1000);
    return metadata;
}

qlonglong MprisPlayer::Position() const
{
    return qlonglong(m_bridge->positionMs()) * 1000;
}

double MprisPlayer::Volume() const
{
    return m_bridge->volume();
}

void MprisPlayer::setVolume(double volume)
{
    m_bridge->setVolume(volume);
}

// MPRIS2 clients read CanPlay and CanPause as "there is a file to control", whether it plays
// or not (playerctl, for one, shows no metadata while CanPlay is false). Play and Pause still
// do nothing while their button is disabled.
bool MprisPlayer::CanPlay() const
{
    return m_bridge->track().id != 0;
}

bool MprisPlayer::CanPause() const
{
    return CanPlay();
}

bool MprisPlayer::CanGoPrevious() const
{
    return m_bridge->enabled(btBack);
}

void MprisPlayer::Play()
{
    m_bridge->press(btPlay);
}

void MprisPlayer::Pause()
{
    m_bridge->press(btStop);
}

void MprisPlayer::PlayPause()
{
    if (!m_bridge->press(btPlay))
        m_bridge->press(btStop);
}

void MprisPlayer::Stop()
{
    m_bridge->press(btStop);
}

void MprisPlayer::Next() {}

void MprisPlayer::Previous()
{
    if (m_bridge->press(btBack))
        Q_EMIT Seeked(Position());
}

void MprisPlayer::Seek(qlonglong) {}

void MprisPlayer::SetPosition(const QDBusObjectPath&, qlonglong) {}

void MprisPlayer::OpenUri(const QString& Uri, const QDBusMessage& message)
{
    const QString path = desktop::localPath(Uri);
    if (path.isEmpty() || !Uri.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        message.setDelayedReply(true); // the error below is the answer
        const QString why = QStringLiteral("Only local files can be opened: %1").arg(Uri);
        m_bus.send(message.createErrorReply(QDBusError::NotSupported, why));
        return;
    }
    m_bridge->requestOpen(path, true);
}
