/*
 * Runs a PulseAudio daemon that plays into a null sink, taking the socket at m_socket as the sign
 * that it is up or gone.
 */
#include "PrivateSoundServer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

bool PrivateSoundServer::available()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty();
}

bool PrivateSoundServer::start()
{
    // -n skips the default script, so the daemon starts with just the modules listed here; idle
    // time -1 keeps it running without clients.
    const int status = QProcess::execute(
        QStringLiteral("pulseaudio"),
        {QStringLiteral("--daemonize=yes"), QStringLiteral("--exit-idle-time=-1"),
         QStringLiteral("-n"), QStringLiteral("--load=module-native-protocol-unix"),
         QStringLiteral("--load=module-null-sink sink_name=silent"),
         QStringLiteral("--load=module-always-sink")});
    return status == 0 && QFile::exists(m_socket);
}

void PrivateSoundServer::stop()
{
    QProcess kill;
    kill.setStandardErrorFile(QProcess::nullDevice());
    kill.start(QStringLiteral("pulseaudio"), {QStringLiteral("-k")});
    kill.waitForFinished(5000);
    // -k only signals the daemon, so wait for its socket to vanish, at least 20 ms a round.
    for (int i = 0; i < 100 && QFile::exists(m_socket); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
}
