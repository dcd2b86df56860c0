/*
 * Brings up the bus, then the player, its service and a client, and takes the player down again
 * between tests while the bus stays.
 */
#include "ServiceTest.h"

#include "app/DesktopLink.h"
#include "desktop/DesktopStart.h"
#include "desktop/MprisService.h"

#include <QTest>

namespace desktoptest {

bool ServiceTest::startBus()
{
    m_bus = std::make_unique<PrivateBus>();
    if (!m_bus->running()) {
        QTest::qFail("dbus-daemon did not start", __FILE__, __LINE__);
        return false;
    }
    // Set before startPlayer, so that the service's session bus is the private one.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus->address().toUtf8());
    return true;
}

bool ServiceTest::startPlayer()
{
    m_session = std::make_unique<apptest::AppSession>();
    m_recorder = std::make_unique<apptest::ModalRecorder>();
    m_session->startup();
    m_desktop = startdesktop(QString());
    if (!m_desktop->service()) {
        QTest::qFail("the MPRIS2 service did not start", __FILE__, __LINE__);
        return false;
    }
    m_client = std::make_unique<MprisClient>(m_bus->connect(QStringLiteral("client")),
                                             MprisService::kBusName);
    return true;
}

void ServiceTest::stopPlayer()
{
    m_client.reset();
    // connectToBus hands back an existing connection of the same name, so this one is closed for
    // the next test to get a new one.
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    m_recorder.reset();
    m_session.reset();
    m_desktop = nullptr;
}

} // namespace desktoptest
