/*
 * Turns desktop requests into presses, seeks and opens on the player bar, and the bar's signals
 * into the one signal changed. State is read from the bar through the host at the moment of
 * asking, except tags and picture, which are kept from the last announcement. A requested open
 * waits in m_pendingPath until start-up is over and no modal window blocks the main one; the
 * host's signal or an application-wide event filter then brings runPending back to it.
 */
#include "desktop/PlayerBridge.h"

#include "desktop/PlayerHost.h"
#include "toolkit/Guard.h"
#include "toolkit/InputRule.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <climits>

PlayerBridge::PlayerBridge(PlayerHost* host, QObject* parent) : QObject(parent), m_host(host)
{
    if (!host)
        return;
    // Queued: the open runs from the event loop after the start-up tick, not inside it.
    connect(host, &PlayerHost::startupFinished, this, &PlayerBridge::runPending,
            Qt::QueuedConnection);
    if (TMediaPlayer* bar = host->player())
        listenTo(bar);
}

void PlayerBridge::listenTo(TMediaPlayer* bar)
{
    connect(bar, &TMediaPlayer::modeChanged, this, &PlayerBridge::changed);
    connect(bar, &TMediaPlayer::enabledButtonsChanged, this, &PlayerBridge::changed);
    connect(bar, &TMediaPlayer::fileChanged, this, &PlayerBridge::changed);
    connect(bar, &TMediaPlayer::lengthChanged, this, &PlayerBridge::changed);
    connect(bar, &TMediaPlayer::volumeChanged, this, &PlayerBridge::changed);
    // Tags take a detour: takeTags stores them first and then emits changed itself, so listeners
    // never read the old ones.
    connect(bar, &TMediaPlayer::tagsChanged, this, &PlayerBridge::takeTags);
}

// Once for every announcement, not for every look at the metadata: the picture is hashed
// and, the first time, written.
void PlayerBridge::takeTags()
{
    TMediaPlayer* bar = player();
    if (!bar)
        return;
    // Ties the tags to one open: track() leaves them out once the device has another id.
    m_tagsFile = bar->DeviceID();
    m_tags = bar->Tags();
    m_picturePath = m_covers.store(m_tags.picture);
    Q_EMIT changed();
}

TMediaPlayer* PlayerBridge::player() const
{
    // m_host is a QPointer, so a destroyed host reads as null and callers get their no-player
    // answer.
    return m_host ? m_host->player() : nullptr;
}

PlayerBridge::Status PlayerBridge::status() const
{
    TMediaPlayer* bar = player();
    if (!bar)
        return Status::Stopped;
    const TMPModes mode = bar->PeekMode();
    if (mode == mpPlaying)
        return Status::Playing;
    if (mode == mpNotReady)
        return Status::Stopped;
    const int position = bar->PeekPosition();
    // With a length of 200000, position 50000 is Paused, while 0 and 200000 are Stopped. A length
    // of 0 makes any position Stopped.
    return position > 0 && position < bar->PeekLength() ? Status::Paused : Status::Stopped;
}

PlayerBridge::Track PlayerBridge::track() const
{
    TMediaPlayer* bar = player();
    if (!bar || bar->PeekMode() == mpNotReady)
        return {};
    Track track{bar->DeviceID(), bar->FileName, qMax(0, bar->PeekLength()), {}, {}};
    if (m_tagsFile == track.id) {
        track.tags = m_tags;
        track.picturePath = m_picturePath;
    }
    return track;
}

qint64 PlayerBridge::positionMs() const
{
    TMediaPlayer* bar = player();
    return bar ? bar->PeekPosition() : 0;
}

bool PlayerBridge::enabled(TMPBtnType button) const
{
    TMediaPlayer* bar = player();
    return bar && bar->enabledSet().has(button);
}

bool PlayerBridge::seekable() const
{
    TMediaPlayer* bar = player();
    return bar && bar->PeekMode() != mpNotReady && bar->Seekable();
}

bool PlayerBridge::hasVideo() const
{
    TMediaPlayer* bar = player();
    return bar && bar->HasVideo();
}

bool PlayerBridge::seek(qint64 ms)
{
    TMediaPlayer* bar = player();
    // seekable() comes first because it is false without a bar, which keeps a null bar from
    // takesInputNow.
    if (!seekable() || !tk::takesInputNow(bar))
        return false;
    // Clamped before the cast to int: 3000000000 becomes 2147483647 instead of wrapping, and -5
    // becomes 0.
    const int position = int(std::clamp<qint64>(ms, 0, INT_MAX));
    bool moved = false;
    tk::guarded([&] {
        bar->seek(position);
        moved = bar->Error() == 0;
    });
    Q_EMIT changed(); // stopped at the start before, it may stand part-way through now
    return moved;
}

bool PlayerBridge::press(TMPBtnType button)
{
    TMediaPlayer* bar = player();
    return bar && bar->Press(button);
}

double PlayerBridge::volume() const
{
    TMediaPlayer* bar = player();
    return bar ? bar->Volume() : 1.0;
}

void PlayerBridge::setVolume(double volume)
{
    if (TMediaPlayer* bar = player())
        bar->setVolume(volume);
}

void PlayerBridge::raise()
{
    QWidget* window = m_host ? m_host->mainWindow() : nullptr;
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
}

bool PlayerBridge::quit()
{
    if (!m_host || QApplication::activeModalWidget())
        return false;
    m_host->closeMainWindow();
    return true;
}

bool PlayerBridge::startupDone() const
{
    return m_host && m_host->startupDone();
}

void PlayerBridge::requestOpen(const QString& path, bool play)
{
    if (path.isEmpty())
        return;
    // There is one slot, so a later request overwrites path and play flag together. Of two queued
    // calls the first opens the newer path and the second finds the slot empty.
    m_pendingPath = path;
    m_pendingPlay = play;
    QMetaObject::invokeMethod(this, &PlayerBridge::runPending, Qt::QueuedConnection);
}

void PlayerBridge::runPending()
{
    if (m_pendingPath.isEmpty() || !startupDone())
        return; // the end of start-up calls again
    const QWidget* window = m_host->mainWindow();
    if (tk::blockedByModal(window)) {
        watchWindows(true); // the next window that goes calls again
        return;
    }
    watchWindows(false);
    const QString path = m_pendingPath;
    const bool play = m_pendingPlay;
    // Emptied before the open: should that run an event loop, another runPending finds nothing to
    // repeat, and a request arriving meanwhile is not wiped out afterwards.
    m_pendingPath.clear();
    openNow(path, play);
}

void PlayerBridge::watchWindows(bool watch)
{
    if (watch == m_watchingWindows)
        return;
    m_watchingWindows = watch;
    if (watch)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

// Only while an open waits for a modal window: any window that goes may have been that one.
bool PlayerBridge::eventFilter(QObject* watched, QEvent* event)
{
    // Queued, so the modal check runs after the window has finished hiding, not inside its event.
    if (event->type() == QEvent::Hide && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow())
        QMetaObject::invokeMethod(this, &PlayerBridge::runPending, Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}

// The chooser's road without the chooser.
void PlayerBridge::openNow(const QString& path, bool play)
{
    // open is false when only the fallback sound opened, so play is not pressed for that.
    if (m_host->open(path) && play)
        press(btPlay);
}
