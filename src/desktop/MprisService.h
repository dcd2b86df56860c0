// The player on the session bus under the MPRIS2 interface: the object
// /org/mpris/MediaPlayer2 with the root and player interfaces, the name
// org.mpris.MediaPlayer2.gorble (or ...gorble.instance<pid> when another player holds it), and
// PropertiesChanged whenever the playback status, the track or what the buttons allow changes.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QTimer>
#include <QVariantMap>

class MprisPlayer;
class MprisRoot;
class PlayerBridge;

class MprisService : public QObject {
    Q_OBJECT

public:
    static const QString kObjectPath;
    static const QString kBusName;

    MprisService(PlayerBridge* bridge, const QDBusConnection& bus, QObject* parent = nullptr);
    ~MprisService() override;

    // Puts the object and a name on the bus; false (and nothing on the bus) when the bus is
    // not connected or refuses both names.
    bool start();
    QString busName() const { return m_busName; }

public Q_SLOTS:
    // Compares what the properties say now with what they said last and announces what
    // changed (the handler of m_watch, which catches what the player does by itself: a file
    // that plays to its end, a button the user clicks).
    void refresh();

private:
    QVariantMap watched() const;
    void announce(const QVariantMap& changed);

    PlayerBridge* m_bridge;
    QDBusConnection m_bus;
    MprisRoot* m_root;
    MprisPlayer* m_player;
    QTimer m_watch;
    QVariantMap m_last;
    QString m_busName;
};
