/*
 * Plays two desktop services by exporting QObject slots on one D-Bus connection, where the slot
 * names are the method names callers use. Incoming calls run those slots, which write into a
 * single shared Log; the accessors at the end read that Log back. A grant adds a key to the held
 * set and its matching release removes it, so the set's size is what a caller still owes. Each
 * service has to be offered before callers can reach it.
 */
#include "SessionPeer.h"

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>

namespace desktoptest {

namespace {

const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");

// One granted request of the portal: Close gives it back.
class PortalRequest : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")

public:
    PortalRequest(SessionPeer::Log* log, QString path) : m_log(log), m_path(std::move(path)) {}

public Q_SLOTS:
    void Close()
    {
        // Logged as a call even though the object is about to go; removing the path from the held
        // set is what counts as giving back.
        m_log->calls.append(QStringLiteral("portal Close"));
        m_log->held.remove(m_path);
        m_log->connection->unregisterObject(m_path);
        // The slot is still running on this object, so deletion waits for the event loop.
        deleteLater();
    }

private:
    SessionPeer::Log* m_log;
    QString m_path;
};

class Portal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Inhibit")

public:
    explicit Portal(SessionPeer::Log* log) : m_log(log) {}

public Q_SLOTS:
    // The request's path is the portal's rule: the caller's name and its token.
    QDBusObjectPath Inhibit(const QString& window, uint flags, const QVariantMap& options,
                            const QDBusMessage& message)
    {
        Q_UNUSED(window)
        m_log->calls.append(QStringLiteral("portal Inhibit %1 %2")
                                .arg(flags)
                                .arg(options.value(QStringLiteral("reason")).toString()));
        // A unique name such as ":1.42" loses its colon and has its dots replaced, giving "1_42";
        // with the token "t1" the path ends in "/request/1_42/t1".
        QString sender = message.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString path = kPortalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') +
                             options.value(QStringLiteral("handle_token")).toString();
        auto* request = new PortalRequest(m_log, path);
        // The portal owns its open requests, so those never closed are destroyed with it.
        request->setParent(this);
        m_log->connection->registerObject(path, request, QDBusConnection::ExportAllSlots);
        // Entered whether or not an answer follows, so an unanswered request also counts as held.
        m_log->held.insert(path);
        if (!m_log->portalAnswers)
            message.setDelayedReply(true); // and never answered
        return QDBusObjectPath(path);
    }

private:
    SessionPeer::Log* m_log;
};

class ScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    explicit ScreenSaver(SessionPeer::Log* log) : m_log(log) {}

public Q_SLOTS:
    // Qt fills in the trailing QDBusMessage itself; callers pass just the two strings.
    uint Inhibit(const QString& application, const QString& reason, const QDBusMessage& message)
    {
        Q_UNUSED(application)
        m_log->calls.append(QStringLiteral("screensaver Inhibit ") + reason);
        // Incremented before use, so the first cookie is 1. Its decimal text cannot clash with a
        // portal key in the same set, since those begin with a slash.
        const uint cookie = uint(++m_log->cookies);
        m_log->held.insert(QString::number(cookie));
        if (!m_log->screenSaverAnswers) {
            // A delayed reply stops Qt from sending the return value, so the prepared reply
            // carries the cookie instead.
            message.setDelayedReply(true);
            m_log->unanswered.append(message.createReply(cookie));
        }
        return cookie;
    }
    void UnInhibit(uint cookie)
    {
        m_log->calls.append(QStringLiteral("screensaver UnInhibit %1").arg(cookie));
        m_log->held.remove(QString::number(cookie));
    }

private:
    SessionPeer::Log* m_log;
};

} // namespace

SessionPeer::SessionPeer(const QDBusConnection& connection)
    : m_connection(connection), m_log(std::make_unique<Log>())
{
    m_log->connection = &m_connection;
}

SessionPeer::~SessionPeer()
{
    m_connection.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
    m_connection.unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
    // Open requests are registered below the portal's path, hence the whole tree.
    m_connection.unregisterObject(kPortalPath, QDBusConnection::UnregisterTree);
    m_connection.unregisterObject(QStringLiteral("/org/freedesktop/ScreenSaver"));
}

bool SessionPeer::offerPortal(bool answers)
{
    m_log->portalAnswers = answers;
    m_portal = std::make_unique<Portal>(m_log.get());
    // The object goes up before the name, so a caller that sees the name finds something behind
    // it.
    return m_connection.registerObject(kPortalPath, m_portal.get(),
                                       QDBusConnection::ExportAllSlots) &&
           m_connection.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
}

bool SessionPeer::offerScreenSaver(bool answers)
{
    m_log->screenSaverAnswers = answers;
    m_screenSaver = std::make_unique<ScreenSaver>(m_log.get());
    return m_connection.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"),
                                       m_screenSaver.get(), QDBusConnection::ExportAllSlots) &&
           m_connection.registerService(QStringLiteral("org.freedesktop.ScreenSaver"));
}

void SessionPeer::answerScreenSaver()
{
    // Sends just the replies gathered so far; the answering mode is unchanged, so a later Inhibit
    // waits for another call.
    for (const QDBusMessage& reply : std::as_const(m_log->unanswered))
        m_connection.send(reply);
    m_log->unanswered.clear();
}

QStringList SessionPeer::calls() const
{
    return m_log->calls;
}

int SessionPeer::held() const
{
    return int(m_log->held.size());
}

void SessionPeer::forget()
{
    // Clears the record alone: grants still held and the cookie count carry on.
    m_log->calls.clear();
}

} // namespace desktoptest

#include "SessionPeer.moc"
