// A session bus of the test's own: a dbus-daemon started for the test and stopped with it,
// so that no test reaches the desktop's real bus.
#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>

namespace desktoptest {

class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool running() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }
    // A connection of its own (a second client on the same bus), by name.
    QDBusConnection connect(const QString& name) const;

private:
    QProcess m_daemon;
    QString m_address;
};

} // namespace desktoptest
