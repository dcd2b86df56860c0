// The MPRIS2 player interface, org.mpris.MediaPlayer2.Player. Every method presses the
// player's own button for it, and only when that button is enabled: Play is play, Pause and
// Stop are stop (the player's stop keeps the position), Previous is back (to the start).
// Seek and SetPosition move the same device, under the same rule as a press. The player has
// no next track and one speed, so Next does nothing and the rate is 1.0.
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QVariantMap>

class PlayerBridge;

class MprisPlayer : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
    Q_PROPERTY(QVariantMap Metadata READ Metadata)
    Q_PROPERTY(qlonglong Position READ Position)
    Q_PROPERTY(double Volume READ Volume WRITE setVolume)
    Q_PROPERTY(double Rate READ Rate WRITE setRate)
    Q_PROPERTY(double MinimumRate READ Rate)
    Q_PROPERTY(double MaximumRate READ Rate)
    Q_PROPERTY(bool CanPlay READ CanPlay)
    Q_PROPERTY(bool CanPause READ CanPause)
    Q_PROPERTY(bool CanGoNext READ CanGoNext)
    Q_PROPERTY(bool CanGoPrevious READ CanGoPrevious)
    Q_PROPERTY(bool CanSeek READ CanSeek)
    Q_PROPERTY(bool CanControl READ CanControl)

public:
    MprisPlayer(QObject* service, PlayerBridge* bridge, const QDBusConnection& bus);

    QString PlaybackStatus() const;
    // mpris:trackid, xesam:url, xesam:title (the title tag, else the file's name) and, when
    // known, mpris:length (microseconds), xesam:artist, xesam:album and mpris:artUrl (the
    // picture's file in the cache); empty with nothing open.
    QVariantMap Metadata() const;
    qlonglong Position() const; // microseconds
    double Volume() const;
    void setVolume(double volume);
    double Rate() const { return 1.0; }
    void setRate(double) {} // one speed only
    // True while a file is open; CanGoPrevious follows the back button.
    bool CanPlay() const;
    bool CanPause() const;
    bool CanGoNext() const { return false; }
    bool CanGoPrevious() const;
    // True while a file is open that can be moved to another position.
    bool CanSeek() const;
    bool CanControl() const { return true; }

    // The track id of an open file: new for every file the device opens.
    static QDBusObjectPath trackId(int deviceId);

public Q_SLOTS:
    void Play();
    void Pause();
    void PlayPause();
    void Stop();
    void Next();
    void Previous();
    // By the MPRIS2 rules, in microseconds: Seek moves by Offset, to 0 at the most backwards;
    // SetPosition moves to Position in the track TrackId names. A position past the end, a
    // negative SetPosition and a track id that is not the open file's are ignored. Seeked
    // follows a move.
    void Seek(qlonglong Offset);
    void SetPosition(const QDBusObjectPath& TrackId, qlonglong Position);
    // The message is the call itself, to answer a URI of another scheme with an error.
    void OpenUri(const QString& Uri, const QDBusMessage& message);

Q_SIGNALS:
    void Seeked(qlonglong Position);

private:
    void moveTo(qlonglong position);

    PlayerBridge* m_bridge;
    QDBusConnection m_bus;
};
