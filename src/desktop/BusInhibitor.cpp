#include "desktop/BusInhibitor.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace {

const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalInhibit = QStringLiteral("org.freedesktop.portal.Inhibit");
const QString kPortalRequest = QStringLiteral("org.freedesktop.portal.Request");
const QString kScreenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kScreenSaverInterface = QStringLiteral("org.freedesktop.ScreenSaver");

// The portal's flags: 4 suspend, 8 idle.
constexpr uint kPortalSuspend = 4;
constexpr uint kPortalIdle = 8;

QString reasonFor(BusInhibitor::Level level)
{
    return level == BusInhibitor::Level::IdleAndSuspend ? QStringLiteral("Playing a movie")
                                                        : QStringLiteral("Playing");
}

} // namespace

const QString BusInhibitor::kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString BusInhibitor::kScreenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");

BusInhibitor::BusInhibitor(const QDBusConnection& bus, std::function<QString()> window,
                           QObject* parent)
    : QObject(parent), m_bus(bus), m_window(std::move(window))
{
}

// The player's end: what was granted is given back at once, a portal request still on its
// way is closed by the path it will have, and a screen saver's cookie when it comes.
BusInhibitor::~BusInhibitor()
{
    if (m_asking == Service::Portal)
        closeRequest(m_askedHandle);
    else if (m_asking == Service::ScreenSaver)
        releaseLate(m_call);
    release();
}

// A cookie that the screen saver grants after we are gone is given back when it comes, as
// long as the application lives (the tests', a desktop that goes on without us); at the
// process's end the connection takes it along.
void BusInhibitor::releaseLate(QDBusPendingCallWatcher* call)
{
    disconnect(call, nullptr, this, nullptr);
    call->setParent(QCoreApplication::instance());
    QDBusConnection bus = m_bus;
    connect(call, &QDBusPendingCallWatcher::finished, call, [bus](QDBusPendingCallWatcher* done) {
        const QDBusPendingReply<uint> reply = *done;
        if (!reply.isError())
            unInhibit(bus, reply.value());
        done->deleteLater();
    });
}

void BusInhibitor::unInhibit(const QDBusConnection& bus, uint cookie)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        kScreenSaverService, kScreenSaverPath, kScreenSaverInterface, QStringLiteral("UnInhibit"));
    call << cookie;
    bus.send(call);
}

void BusInhibitor::want(Level level)
{
    m_wanted = level;
    step();
}

// One call at a time: while one is out, its answer comes back here and the rest follows.
void BusInhibitor::step()
{
    if (m_asking != Service::None || m_held.level == m_wanted)
        return;
    release();
    if (m_wanted != Level::None)
        take(m_wanted);
}

// The portal where there is one; the screen saver knows nothing of suspend, so it is asked
// only for a movie.
void BusInhibitor::take(Level level)
{
    if (!m_bus.isConnected())
        return;
    if (!m_noPortal)
        askPortal(level);
    else if (level == Level::IdleAndSuspend && !m_noScreenSaver)
        askScreenSaver();
}

// The request's path follows from our name on the bus and the token we give it: a request
// whose answer came too late can still be closed.
QString BusInhibitor::requestPath(const QString& token) const
{
    QString sender = m_bus.baseService();
    sender.remove(0, sender.startsWith(QLatin1Char(':')) ? 1 : 0);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return kPortalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

void BusInhibitor::askPortal(Level level)
{
    const QString token = QStringLiteral("gorble%1").arg(++m_requests);
    const uint flags = kPortalSuspend | (level == Level::IdleAndSuspend ? kPortalIdle : 0);
    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kPortalInhibit,
                                                       QStringLiteral("Inhibit"));
    const QVariantMap options{{QStringLiteral("handle_token"), token},
                              {QStringLiteral("reason"), reasonFor(level)}};
    call << (m_window ? m_window() : QString()) << flags << options;
    m_asking = Service::Portal;
    m_askedHandle = requestPath(token);
    m_call = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kCallBoundMs), this);
    const QString handle = m_askedHandle;
    connect(m_call, &QDBusPendingCallWatcher::finished, this,
            [this, level, handle](QDBusPendingCallWatcher* done) {
                onPortalAnswer(done, level, handle);
            });
}

// No portal, one that refuses, or one that did not answer in time: the screen saver from
// now on. A request that may still be granted late is closed, so that nothing stays behind.
void BusInhibitor::onPortalAnswer(QDBusPendingCallWatcher* call, Level level, const QString& handle)
{
    call->deleteLater();
    m_call = nullptr;
    m_asking = Service::None;
    const QDBusPendingReply<QDBusObjectPath> reply = *call;
    if (reply.isError()) {
        if (reply.error().type() == QDBusError::NoReply)
            closeRequest(handle);
        m_noPortal = true;
    } else {
        m_held = {Service::Portal, level, reply.value().path(), 0};
    }
    step();
}

void BusInhibitor::askScreenSaver()
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        kScreenSaverService, kScreenSaverPath, kScreenSaverInterface, QStringLiteral("Inhibit"));
    call << QCoreApplication::applicationName() << reasonFor(Level::IdleAndSuspend);
    m_asking = Service::ScreenSaver;
    m_call = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kCallBoundMs), this);
    connect(m_call, &QDBusPendingCallWatcher::finished, this, &BusInhibitor::onScreenSaverAnswer);
}

void BusInhibitor::onScreenSaverAnswer(QDBusPendingCallWatcher* call)
{
    call->deleteLater();
    m_call = nullptr;
    m_asking = Service::None;
    const QDBusPendingReply<uint> reply = *call;
    if (reply.isError())
        m_noScreenSaver = true;
    else
        m_held = {Service::ScreenSaver, Level::IdleAndSuspend, {}, reply.value()};
    step();
}

// Given back without waiting for an answer: there is nothing to do with one.
void BusInhibitor::release()
{
    if (m_held.service == Service::Portal) {
        closeRequest(m_held.handle);
    } else if (m_held.service == Service::ScreenSaver) {
        unInhibit(m_bus, m_held.cookie);
    }
    m_held = {};
}

void BusInhibitor::closeRequest(const QString& handle)
{
    m_bus.send(QDBusMessage::createMethodCall(kPortalService, handle, kPortalRequest,
                                              QStringLiteral("Close")));
}
