#include "desktop/Handover.h"

#include "desktop/CommandLine.h"
#include "desktop/MprisService.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace desktop {

namespace {
// The running player queues the open and answers at once; this only bounds a stuck one.
constexpr int kAnswerMs = 5000;
} // namespace

bool sessionBusExpected()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(QDir(runtime).filePath(QStringLiteral("bus")));
}

QDBusConnectionInterface* boundedNames(const QDBusConnection& bus)
{
    QDBusConnectionInterface* names = bus.interface();
    if (names)
        names->setTimeout(kBusAnswerMs);
    return names;
}

bool handOver(const QDBusConnection& bus, const QString& path)
{
    // Only a local file can go to another process; anything else fails here, as it should.
    if (!bus.isConnected() || !QFileInfo(path).isAbsolute())
        return false;
    QDBusConnectionInterface* names = boundedNames(bus);
    if (!names || !names->isServiceRegistered(MprisService::kBusName))
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        MprisService::kBusName, MprisService::kObjectPath,
        QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("OpenUri"));
    call << QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    const QDBusMessage reply = bus.call(call, QDBus::Block, kAnswerMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool handOverArgument(QString& path)
{
    path = fileArgument(QCoreApplication::arguments());
    return !path.isEmpty() && sessionBusExpected() && handOver(QDBusConnection::sessionBus(), path);
}

} // namespace desktop
