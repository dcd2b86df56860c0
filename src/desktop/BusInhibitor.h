// What the player asks of the session over D-Bus while it plays: the XDG desktop portal's
// Inhibit (idle and suspend, or suspend alone), or where no portal answers, the older
// org.freedesktop.ScreenSaver (idle only). Every call is asynchronous and bounded: nothing
// here waits, so a bus or a service that does not answer never holds up a press. Both
// services tie what they grant to this connection, so a player that dies leaves nothing
// behind; one that lives releases it as soon as it is no longer wanted, and at its end.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>

class QDBusPendingCallWatcher;

class BusInhibitor : public QObject {
    Q_OBJECT

public:
    enum class Level {
        None,
        Suspend,        // something plays: the machine must not go to sleep
        IdleAndSuspend, // a movie plays: the screen must not blank either
    };

    // How long a service may take to answer before it counts as absent.
    static constexpr int kCallBoundMs = 3000;
    static const QString kPortalService;
    static const QString kScreenSaverService;

    // window: the portal's identifier of the window that asks ("x11:<id>", or empty), asked
    // for when a call goes out.
    BusInhibitor(const QDBusConnection& bus, std::function<QString()> window,
                 QObject* parent = nullptr);
    ~BusInhibitor() override;
    BusInhibitor(const BusInhibitor&) = delete;
    BusInhibitor& operator=(const BusInhibitor&) = delete;

    void want(Level level);
    Level wanted() const { return m_wanted; }
    // What the session has granted and not yet been asked to give back.
    Level held() const { return m_held.level; }

private:
    enum class Service { None, Portal, ScreenSaver };
    struct Grant {
        Service service = Service::None;
        Level level = Level::None;
        QString handle;  // the portal's request
        uint cookie = 0; // the screen saver's
    };

    void step();
    void take(Level level);
    void askPortal(Level level);
    void askScreenSaver();
    void onPortalAnswer(QDBusPendingCallWatcher* call, Level level, const QString& handle);
    void onScreenSaverAnswer(QDBusPendingCallWatcher* call);
    void release();
    void closeRequest(const QString& handle);
    void releaseLate(QDBusPendingCallWatcher* call);
    static void unInhibit(const QDBusConnection& bus, uint cookie);
    QString requestPath(const QString& token) const;

    QDBusConnection m_bus;
    std::function<QString()> m_window;
    Level m_wanted = Level::None;
    Grant m_held;
    // A call that is out: at most one at a time, and what it would grant.
    Service m_asking = Service::None;
    QDBusPendingCallWatcher* m_call = nullptr;
    QString m_askedHandle;
    bool m_noPortal = false;
    bool m_noScreenSaver = false;
    int m_requests = 0;
};
