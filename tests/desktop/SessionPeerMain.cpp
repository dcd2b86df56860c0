// gorble-session-peer: the session's services of a desktop (the portal's Inhibit and
// org.freedesktop.ScreenSaver) on the session bus of the environment, for the end-to-end runs
// on compositors that offer neither by themselves (mutter and weston without a whole GNOME).
// Each call the player makes is printed on its own line as it comes ("portal Inhibit 8 ...",
// "portal Close", ...), followed by "held <n>": what is granted and not given back.
#include "SessionPeer.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

int g_quitPipe[2] = {-1, -1};

void onTerm(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_quitPipe[1], &byte, 1);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    desktoptest::SessionPeer peer(bus);
    if (!bus.isConnected() || !peer.offerPortal() || !peer.offerScreenSaver()) {
        std::fprintf(stderr, "gorble-session-peer: the session bus's names could not be taken\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);

    if (::pipe(g_quitPipe) != 0)
        return 1;
    std::signal(SIGTERM, onTerm);
    std::signal(SIGINT, onTerm);
    QSocketNotifier quit(g_quitPipe[0], QSocketNotifier::Read);
    QObject::connect(&quit, &QSocketNotifier::activated, &app, &QCoreApplication::quit);

    // The peer records its calls as they are served; each new one goes out within 50 ms.
    qsizetype printed = 0;
    QTimer flush;
    QObject::connect(&flush, &QTimer::timeout, [&] {
        const QStringList calls = peer.calls();
        if (calls.size() == printed)
            return;
        for (; printed < calls.size(); ++printed)
            std::printf("%s\n", qPrintable(calls.at(printed)));
        std::printf("held %d\n", peer.held());
        std::fflush(stdout);
    });
    flush.start(50);
    return QCoreApplication::exec();
}
