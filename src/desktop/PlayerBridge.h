// Where the desktop meets the player: it reads the player's state and acts only through the
// player's own routines, the button routine (a press of the bar, as a click) and the opening
// routine of the chooser, so that whatever a user sees afterwards is what the buttons and the
// chooser would have left. It learns of changes from the player's signals, never by looking.
#pragma once

#include "desktop/CoverArtCache.h"
#include "media/TMediaPlayer.h"

#include <QObject>
#include <QPointer>
#include <QString>

class PlayerHost;

class PlayerBridge : public QObject {
    Q_OBJECT

public:
    enum class Status { Playing, Paused, Stopped };

    // What the device holds: the file that is open, its id (new for every open) and length,
    // what its tags say and where its picture waits for the desktop.
    struct Track {
        int id = 0; // 0: nothing is open
        QString path;
        qint64 lengthMs = 0; // 0 when not known
        MediaTags tags;
        QString picturePath; // empty: no picture, or none that decodes
    };

    // Without a host there is no player: nothing is open and nothing responds.
    explicit PlayerBridge(PlayerHost* host = nullptr, QObject* parent = nullptr);

    // Playing while the device plays; Paused while it stands part-way through; Stopped at
    // its start, at its end, or with nothing open.
    Status status() const;
    Track track() const;
    qint64 positionMs() const;
    bool enabled(TMPBtnType button) const;
    // Whether a file is open and can be moved to another position.
    bool seekable() const;
    // Whether the open file has video.
    bool hasVideo() const;
    // Presses the button as a mouse click would: only when it is visible, enabled and no
    // modal window is up. True when it was clicked.
    bool press(TMPBtnType button);
    // Moves playback to ms through the device the buttons use, under the same rule as a press:
    // only with a seekable file open, the main window shown and no modal window up. True when
    // it moved.
    bool seek(qint64 ms);

    double volume() const;
    void setVolume(double volume);

    // Brings the main window to the front.
    void raise();
    // Closes the main window as its close box would; refused while a modal window is up,
    // when the main window cannot be closed either. True when it was closed.
    bool quit();

    // Opens path as a chosen file is opened (and plays it when play is set and it opened),
    // from the event loop, as soon as start-up has finished and no modal window is up. A later
    // request replaces one that has not run yet.
    void requestOpen(const QString& path, bool play);
    bool openPending() const { return !m_pendingPath.isEmpty(); }
    bool startupDone() const;

public Q_SLOTS:
    // Runs the waiting open when the player is ready for it; otherwise it waits for the end
    // of start-up or for a window to go.
    void runPending();

Q_SIGNALS:
    // The player's mode, enabled set, open file, length, volume or tags changed.
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TMediaPlayer* player() const;
    void listenTo(TMediaPlayer* bar);
    void watchWindows(bool watch);
    void openNow(const QString& path, bool play);
    void takeTags();

    QPointer<PlayerHost> m_host;
    QString m_pendingPath;
    bool m_pendingPlay = false;
    bool m_watchingWindows = false;
    // The open file's tags as the player last announced them, and its picture's file.
    int m_tagsFile = 0;
    MediaTags m_tags;
    QString m_picturePath;
    CoverArtCache m_covers;
};
