// What the tests of the running MPRIS2 service share: a session bus of their own for the whole
// test, and for each test function a started player with its service and a client on the bus.
#pragma once

#include "AppSession.h"
#include "ModalRecorder.h"
#include "MprisClient.h"
#include "PrivateBus.h"

#include <QObject>

#include <memory>

class DesktopStart;

namespace desktoptest {

class ServiceTest : public QObject {
protected:
    // From initTestCase: false (with the reason failed) when dbus-daemon did not start.
    bool startBus();
    // From init: the player started, its service on the bus, the client connected.
    bool startPlayer();
    // From cleanup.
    void stopPlayer();

    std::unique_ptr<PrivateBus> m_bus;
    std::unique_ptr<apptest::AppSession> m_session;
    std::unique_ptr<apptest::ModalRecorder> m_recorder; // answers the error windows of a bad file
    DesktopStart* m_desktop = nullptr;
    std::unique_ptr<MprisClient> m_client;
};

} // namespace desktoptest
