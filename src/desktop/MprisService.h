// The player on the session bus under the MPRIS2 interface: the object
// /org/mpris/MediaPlayer2 with the root and player interfaces, the name
// org.mpris.MediaPlayer2.gorble (or ...gorble.instance<pid> when another player holds it), and
// PropertiesChanged whenever the playback status, the track or what the buttons allow changes.
#pragma once

#include <QDBusConnection>
#include <QObject>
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
    // changed, in one message.
    void refresh();

private:
    // The player said that something changed (a method, a button the user clicked, a file
    // that played to its end): one refresh from the event loop covers all that one action
    // changed.
    void refreshSoon();
    QVariantMap watched() const;
    void announce(const QVariantMap& changed);

    PlayerBridge* m_bridge;
    QDBusConnection m_bus;
    MprisRoot* m_root;
    MprisPlayer* m_player;
    QVariantMap m_last;
    bool m_refreshQueued = false;
    QString m_busName;
};
