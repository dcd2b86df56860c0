// The test's side of the bus: calls the player's MPRIS2 methods and reads its properties over
// a connection of its own, keeping the event loop running while it waits, since the player
// answers on this same thread. Records every PropertiesChanged the player sends.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QVariantMap>

namespace desktoptest {

inline const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
inline const QString kRootInterface = QStringLiteral("org.mpris.MediaPlayer2");

class MprisClient : public QObject {
    Q_OBJECT

public:
    MprisClient(const QDBusConnection& connection, const QString& busName);

    QDBusMessage call(const QString& method, const QVariantList& args = {},
                      const QString& interface = kPlayerInterface);
    QVariant property(const QString& name, const QString& interface = kPlayerInterface);
    QDBusMessage setProperty(const QString& name, const QVariant& value);
    QVariantMap metadata();

    // The changed properties of each PropertiesChanged received, oldest first.
    QList<QVariantMap> changes;
    QStringList changedInterfaces;
    // The position of each Seeked received, oldest first.
    QList<qlonglong> seeked;
    // Runs the event loop for a while, so that signals on their way arrive.
    static void settle(int ms = 100);

public Q_SLOTS:
    void onChanged(const QString& interface, const QVariantMap& changed,
                   const QStringList& invalidated);
    void onSeeked(qlonglong position);

private:
    QDBusMessage send(const QDBusMessage& message);

    QDBusConnection m_connection;
    QString m_busName;
};

} // namespace desktoptest
