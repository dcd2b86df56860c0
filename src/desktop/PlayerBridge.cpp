#include "desktop/PlayerBridge.h"

#include "main_window/TForm1.h"
#include "main_window/Unit1.h"
#include "toolkit/Guard.h"

#include <QApplication>

namespace {
// How often a waiting open looks whether the player is ready: the start-up timer's pace.
constexpr int kWaitMs = 20;
} // namespace

PlayerBridge::PlayerBridge(QObject* parent) : QObject(parent)
{
    m_waiting.setInterval(kWaitMs);
    connect(&m_waiting, &QTimer::timeout, this, &PlayerBridge::runPending);
}

TMediaPlayer* PlayerBridge::player()
{
    return Form1 ? Form1->MediaPlayer1 : nullptr;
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
    return position > 0 && position < bar->PeekLength() ? Status::Paused : Status::Stopped;
}

PlayerBridge::Track PlayerBridge::track() const
{
    TMediaPlayer* bar = player();
    if (!bar || bar->PeekMode() == mpNotReady)
        return {};
    return {bar->DeviceID(), bar->FileName, qMax(0, bar->PeekLength())};
}

qint64 PlayerBridge::positionMs() const
{
    TMediaPlayer* bar = player();
    return bar ? bar->PeekPosition() : 0;
}

bool PlayerBridge::enabled(TMPBtnType button) const
{
    TMediaPlayer* bar = player();
    return bar && ((bar->EnabledButtons() >> button) & 1);
}

bool PlayerBridge::press(TMPBtnType button)
{
    if (!enabled(button))
        return false;
    player()->Click(button);
    Q_EMIT acted();
    return true;
}

double PlayerBridge::volume() const
{
    TMediaPlayer* bar = player();
    return bar ? bar->Volume() : 1.0;
}

void PlayerBridge::setVolume(double volume)
{
    if (TMediaPlayer* bar = player()) {
        bar->setVolume(volume);
        Q_EMIT acted();
    }
}

void PlayerBridge::raise()
{
    if (!Form1)
        return;
    if (Form1->isMinimized())
        Form1->showNormal();
    Form1->raise();
    Form1->activateWindow();
}

bool PlayerBridge::quit()
{
    if (!Form1 || QApplication::activeModalWidget())
        return false;
    Form1->Close();
    return true;
}

bool PlayerBridge::startupDone()
{
    return Form1 && Form1->Timer2 && !Form1->Timer2->Enabled();
}

void PlayerBridge::requestOpen(const QString& path, bool play)
{
    if (path.isEmpty())
        return;
    m_pendingPath = path;
    m_pendingPlay = play;
    if (!m_waiting.isActive())
        m_waiting.start();
}

void PlayerBridge::runPending()
{
    if (m_pendingPath.isEmpty()) {
        m_waiting.stop();
        return;
    }
    if (!startupDone() || QApplication::activeModalWidget())
        return;
    m_waiting.stop();
    const QString path = m_pendingPath;
    const bool play = m_pendingPlay;
    m_pendingPath.clear();
    openNow(path, play);
}

// The chooser's road without the chooser: the file, or the fallback sound with the error
// windows; a file that opened goes into the recent list as a chosen one does.
void PlayerBridge::openNow(const QString& path, bool play)
{
    bool opened = false;
    tk::guarded([&] {
        opened = Form1->letsopen(path, Form1->MediaPlayer1);
        if (opened)
            addrecent(path, Form1->PopupMenu1);
    });
    if (opened && play)
        press(btPlay);
    Q_EMIT acted();
}
