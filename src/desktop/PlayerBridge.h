// Where the desktop meets the player: it reads the player's state and acts only through the
// player's own routines, the button routine (`mp` through the bar's click) and the opening
// routine (`letsopen`), so that whatever a user sees afterwards is what the buttons and the
// chooser would have left.
#pragma once

#include "media/TMediaPlayer.h"

#include <QObject>
#include <QString>
#include <QTimer>

class PlayerBridge : public QObject {
    Q_OBJECT

public:
    enum class Status { Playing, Paused, Stopped };

    // What the device holds: the file that is open, its id (new for every open) and length.
    struct Track {
        int id = 0; // 0: nothing is open
        QString path;
        qint64 lengthMs = 0; // 0 when not known
    };

    explicit PlayerBridge(QObject* parent = nullptr);

    // Playing while the device plays; Paused while it stands part-way through; Stopped at
    // its start, at its end, or with nothing open.
    Status status() const;
    Track track() const;
    qint64 positionMs() const;
    bool enabled(TMPBtnType button) const;
    // Clicks the button through the bar, as the mouse would, but only when it is enabled;
    // true when it was clicked.
    bool press(TMPBtnType button);

    double volume() const;
    void setVolume(double volume);

    // Brings the main window to the front.
    void raise();
    // Closes the main window as its close box would; refused while a modal window is up,
    // when the main window cannot be closed either. True when it was closed.
    bool quit();

    // Opens path as a chosen file is opened (and plays it when play is set and it opened),
    // as soon as start-up has finished and no modal window is up. A later request replaces
    // one that has not run yet.
    void requestOpen(const QString& path, bool play);
    bool openPending() const { return !m_pendingPath.isEmpty(); }
    // Start-up has run: the main window's start-up timer is off.
    static bool startupDone();

public Q_SLOTS:
    // Runs the waiting open when the player is ready for it (the handler of m_waiting).
    void runPending();

Q_SIGNALS:
    // The player did something on the desktop's behalf; its state may have changed.
    void acted();

private:
    static TMediaPlayer* player();
    void openNow(const QString& path, bool play);

    QTimer m_waiting;
    QString m_pendingPath;
    bool m_pendingPlay = false;
};
