// The session's services as the player meets them, on a connection of their own to the test's
// bus: the desktop portal's Inhibit and the older org.freedesktop.ScreenSaver, each taken only
// when the test asks for it. They grant what they are asked and record every call, so that a
// test sees what the player asked for, with which flags and reason, and whether it gave back
// what it was granted. A portal may also be made to leave its callers without an answer, and
// a screen saver to answer only when the test says so.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

namespace desktoptest {

class SessionPeer {
public:
    explicit SessionPeer(const QDBusConnection& connection);
    ~SessionPeer();
    SessionPeer(const SessionPeer&) = delete;
    SessionPeer& operator=(const SessionPeer&) = delete;

    // Takes the service's name on the bus; false when it could not.
    bool offerPortal(bool answers = true);
    // answers false: each Inhibit is held unanswered until answerScreenSaver().
    bool offerScreenSaver(bool answers = true);
    void answerScreenSaver();

    // One line a call, oldest first: "portal Inhibit <flags> <reason>", "portal Close",
    // "screensaver Inhibit <reason>", "screensaver UnInhibit <cookie>".
    QStringList calls() const;
    // What has been granted and not given back: request paths and cookies.
    int held() const;
    void forget();

    // The D-Bus side, called by the objects that the peer exports.
    struct Log {
        QStringList calls;
        QSet<QString> held;
        int cookies = 0;
        bool portalAnswers = true;
        bool screenSaverAnswers = true;
        QList<QDBusMessage> unanswered; // the screen saver's Inhibit calls, held
        QDBusConnection* connection = nullptr;
    };

private:
    QDBusConnection m_connection;
    std::unique_ptr<Log> m_log;
    std::unique_ptr<QObject> m_portal;
    std::unique_ptr<QObject> m_screenSaver;
};

} // namespace desktoptest
