/*
 * Sends each method call, property read and property write through one path, send, which keeps
 * Qt's events running until the reply is there. Values that come back, in replies or in change
 * signals, are stripped of their D-Bus wrappers, so tests can compare them as plain Qt values.
 * Signals are gathered from construction on and arrive only while events are processed, in a call
 * or in settle.
 */
#include "MprisClient.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QElapsedTimer>

namespace desktoptest {

namespace {
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// Follows variants inside variants down to the value. A map becomes a QVariantMap and an array a
// QStringList; other values come back unchanged.
QVariant unwrap(const QVariant& value)
{
    if (value.canConvert<QDBusVariant>())
        return unwrap(value.value<QDBusVariant>().variant());
    if (value.canConvert<QDBusArgument>()) {
        const auto argument = value.value<QDBusArgument>();
        if (argument.currentType() == QDBusArgument::MapType)
            return qdbus_cast<QVariantMap>(argument);
        if (argument.currentType() == QDBusArgument::ArrayType)
            return qdbus_cast<QStringList>(argument);
    }
    return value;
}
} // namespace

MprisClient::MprisClient(const QDBusConnection& connection, const QString& busName)
    : m_connection(connection), m_busName(busName)
{
    // The string form of connect is the one QtDBus offers for signals from the bus.
    m_connection.connect(busName, kPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                         SLOT(onChanged(QString, QVariantMap, QStringList)));
    m_connection.connect(busName, kPath, kPlayerInterface, QStringLiteral("Seeked"), this,
                         SLOT(onSeeked(qlonglong)));
}

QDBusMessage MprisClient::send(const QDBusMessage& message)
{
    QDBusPendingCall pending = m_connection.asyncCall(message, 10000);
    QElapsedTimer clock;
    clock.start();
    // The wait outlasts the call's own ten seconds, so a player that doesn't answer normally ends
    // in a timeout error reply.
    while (!pending.isFinished() && clock.elapsed() < 12000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return pending.reply();
}

QDBusMessage MprisClient::call(const QString& method, const QVariantList& args,
                               const QString& interface)
{
    QDBusMessage message = QDBusMessage::createMethodCall(m_busName, kPath, interface, method);
    message.setArguments(args);
    return send(message);
}

QVariant MprisClient::property(const QString& name, const QString& interface)
{
    const QDBusMessage reply = call(QStringLiteral("Get"), {interface, name}, kProperties);
    // An error reply gives an invalid QVariant, which metadata turns into an empty map.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return unwrap(reply.arguments().first());
}

QDBusMessage MprisClient::setProperty(const QString& name, const QVariant& value)
{
    // Set expects its value as a D-Bus variant, hence the wrapper.
    return call(QStringLiteral("Set"),
                {kPlayerInterface, name, QVariant::fromValue(QDBusVariant(value))}, kProperties);
}

QVariantMap MprisClient::metadata()
{
    return property(QStringLiteral("Metadata")).toMap();
}

void MprisClient::settle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void MprisClient::onChanged(const QString& interface, const QVariantMap& changed,
                            const QStringList&)
{
    QVariantMap values;
    for (auto it = changed.cbegin(); it != changed.cend(); ++it)
        values.insert(it.key(), unwrap(it.value()));
    // Both lists grow together, so entry i of each belongs to the same signal.
    changes << values;
    changedInterfaces << interface;
}

void MprisClient::onSeeked(qlonglong position)
{
    seeked << position;
}

} // namespace desktoptest
