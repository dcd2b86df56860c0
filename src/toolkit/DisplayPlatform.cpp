#include "DisplayPlatform.h"

#include <QDir>
#include <QLibraryInfo>
#include <QStringList>
#include <QtGlobal>

#include <wayland-client.h>
#include <xcb/xcb.h>

#include <cstring>

namespace {

QByteArray variable(const char* name)
{
    return qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray();
}

bool xServerAnswers()
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection); // also frees a connection in error
    return answers;
}

// A compositor that started the program may hand it a connected socket (WAYLAND_SOCKET) that
// only one connection can take: Qt's. A socket named relative to a runtime folder that is not
// set is not looked for (the Wayland library would say so on stderr, a second line).
bool compositorAnswers()
{
    if (qEnvironmentVariableIsSet("WAYLAND_SOCKET"))
        return true;
    const bool absolute = variable("WAYLAND_DISPLAY").startsWith('/');
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && !absolute)
        return false;
    wl_display* display = wl_display_connect(nullptr);
    if (display)
        wl_display_disconnect(display);
    return display != nullptr;
}

} // namespace

QByteArray DisplayPlatform::preferred(const Session& session)
{
    if (!session.chosen.isEmpty())
        return session.chosen;
    if (session.type != "wayland" && session.waylandDisplay.isEmpty())
        return {};
    return session.display.isEmpty() ? QByteArray("wayland") : QByteArray("xcb");
}

QString DisplayPlatform::choose(int argc, char** argv)
{
    const Session session = current(argc, argv);
    const QByteArray platform = preferred(session);
    if (!platform.isEmpty() && session.chosen.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
    // Qt takes a list separated by ';' and starts the first platform that loads.
    QStringList why;
    for (const QByteArray& name : (platform.isEmpty() ? QByteArray("xcb") : platform).split(';')) {
        const QString reason = cannotStart(name.trimmed(), session);
        if (reason.isEmpty())
            return {};
        why << reason;
    }
    return QStringLiteral("no window can be opened: ") + why.join(QStringLiteral("; "));
}

DisplayPlatform::Session DisplayPlatform::current(int argc, char** argv)
{
    Session session{variable("QT_QPA_PLATFORM"), variable("XDG_SESSION_TYPE"),
                    variable("WAYLAND_DISPLAY"), variable("DISPLAY")};
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            session.chosen = argv[i + 1];
    }
    return session;
}

// Empty when the platform can start, or is one that this check does not know (offscreen,
// vnc ...): Qt then has its say.
QString DisplayPlatform::cannotStart(const QByteArray& name, const Session& session)
{
    if (name == "xcb") {
        if (xServerAnswers())
            return {};
        return session.display.isEmpty() ? QStringLiteral("no X display (DISPLAY is not set)")
                                         : QStringLiteral("the X display %1 does not answer")
                                               .arg(QString::fromLocal8Bit(session.display));
    }
    if (!name.startsWith("wayland"))
        return {};
    if (!compositorAnswers())
        return session.waylandDisplay.isEmpty()
                   ? QStringLiteral("no Wayland compositor (WAYLAND_DISPLAY is not set)")
                   : QStringLiteral("the Wayland compositor %1 does not answer")
                         .arg(QString::fromLocal8Bit(session.waylandDisplay));
    if (!waylandPluginInstalled())
        return QStringLiteral("Qt's Wayland platform is not installed (Debian: qt6-wayland)");
    return {};
}

// Where Qt looks for platform plug-ins: its own folder and the folders of QT_PLUGIN_PATH.
bool DisplayPlatform::waylandPluginInstalled()
{
    QStringList folders{QLibraryInfo::path(QLibraryInfo::PluginsPath)};
    folders +=
        qEnvironmentVariable("QT_PLUGIN_PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
    for (const QString& folder : folders) {
        const QDir platforms(folder + QStringLiteral("/platforms"));
        if (!platforms.entryList({QStringLiteral("libqwayland*.so")}, QDir::Files).isEmpty())
            return true;
    }
    return false;
}
