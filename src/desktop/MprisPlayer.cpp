#include "desktop/MprisPlayer.h"

#include "desktop/CommandLine.h"
#include "desktop/PlayerBridge.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QUrl>

#include <algorithm>
#include <climits>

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
    const QString& title = track.tags.title;
    QVariantMap metadata{
        {QStringLiteral("mpris:trackid"), QVariant::fromValue(trackId(track.id))},
        {QStringLiteral("xesam:url"), url},
        {QStringLiteral("xesam:title"), title.isEmpty() ? fileNameOf(track.path) : title},
    };
    if (track.lengthMs > 0)
        metadata.insert(QStringLiteral("mpris:length"), qlonglong(track.lengthMs) * 1000);
    if (!track.tags.artists.isEmpty())
        metadata.insert(QStringLiteral("xesam:artist"), track.tags.artists);
    if (!track.tags.album.isEmpty())
        metadata.insert(QStringLiteral("xesam:album"), track.tags.album);
    if (!track.picturePath.isEmpty())
        metadata.insert(QStringLiteral("mpris:artUrl"),
                        QUrl::fromLocalFile(track.picturePath).toString(QUrl::FullyEncoded));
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

bool MprisPlayer::CanSeek() const
{
    return m_bridge->seekable();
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

void MprisPlayer::Seek(qlonglong Offset)
{
    if (m_bridge->track().id == 0)
        return;
    const qlonglong now = Position(); // 0 or more, so -now cannot overflow
    moveTo(Offset < -now ? 0 : now + std::min(Offset, LLONG_MAX - now));
}

void MprisPlayer::SetPosition(const QDBusObjectPath& TrackId, qlonglong Position)
{
    const PlayerBridge::Track track = m_bridge->track();
    if (track.id == 0 || TrackId != trackId(track.id) || Position < 0)
        return; // a stale call for a file that has gone
    moveTo(Position);
}

// Past the end is ignored: the player has no next track to go on to.
void MprisPlayer::moveTo(qlonglong position)
{
    const qint64 lengthMs = m_bridge->track().lengthMs;
    if (lengthMs > 0 && position > qlonglong(lengthMs) * 1000)
        return;
    if (m_bridge->seek(position / 1000))
        Q_EMIT Seeked(Position());
}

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
