/*
 * Runs the file server as a child process over a temporary folder and steers it through plain
 * files: the rules, which the server reads anew for each stat or read, and the log, which count()
 * searches. start() clears the rules and waits for the mount; the destructor stops the server
 * before the folder is removed.
 */
#include "HungShare.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>

#include <chrono>

namespace {

QString server()
{
    return QStringLiteral(GORBLE_HANGFS);
}

// A rules or marker file the tests write; a failure here would show only as a share that never
// comes up or never changes, so it is named at once.
void writeOrWarn(QFileDevice& file)
{
    if (!file.open(QIODevice::WriteOnly))
        qWarning("HungShare: cannot write %s", qPrintable(file.fileName()));
}

} // namespace

HungShare::HungShare()
{
    QDir(m_dir.path()).mkdir(QStringLiteral("source"));
    QDir(m_dir.path()).mkdir(QStringLiteral("mount"));
}

HungShare::~HungShare()
{
    stop();
}

QString HungShare::unavailable()
{
    if (!QFileInfo(QStringLiteral("/dev/fuse")).isReadable())
        return QStringLiteral("no usable /dev/fuse");
    if (!QFileInfo(server()).isExecutable())
        return QStringLiteral("no gorble-hangfs at ") + server();
    // A trial mount settles what the file checks above cannot; the probe's destructor takes it
    // down again.
    HungShare probe;
    return probe.start() ? QString() : QStringLiteral("mounting a FUSE file system failed");
}

bool HungShare::start()
{
    const QString root = m_dir.path();
    release();
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_server.start(server(), {root + QStringLiteral("/source"), root + QStringLiteral("/mount"),
                              root + QStringLiteral("/rules"), root + QStringLiteral("/log")});
    QFile up(sourcePath(QStringLiteral(".up")));
    writeOrWarn(up);
    const QDeadlineTimer mounted(10000);
    // The mount folder itself is empty, so the marker written to the source appears here only once
    // the server answers.
    while (!QFileInfo::exists(sharedPath(QStringLiteral(".up")))) {
        if (mounted.hasExpired() || m_server.state() == QProcess::NotRunning)
            return false;
        QThread::msleep(20);
    }
    return true;
}

QString HungShare::sourcePath(const QString& name) const
{
    return m_dir.path() + QStringLiteral("/source/") + name;
}

QString HungShare::sharedPath(const QString& name) const
{
    return m_dir.path() + QStringLiteral("/mount/") + name;
}

// The server expects exactly three words, so a name with a blank matches no rule. With offset 4096
// a read of 4096 bytes at 0 passes, since its end is not beyond 4096, and the next one is caught.
void HungShare::setRule(const QString& name, const QString& mode, qint64 offset)
{
    // commit() renames a finished temporary file over the old rules, so the server never reads
    // half a line.
    QSaveFile rules(m_dir.path() + QStringLiteral("/rules"));
    writeOrWarn(rules);
    rules.write(QStringLiteral("%1 %2 %3\n").arg(name, mode).arg(offset).toUtf8());
    rules.commit();
}

void HungShare::release()
{
    QSaveFile rules(m_dir.path() + QStringLiteral("/rules"));
    writeOrWarn(rules);
    rules.commit();
}

int HungShare::count(const QString& event, const QString& name) const
{
    QFile log(m_dir.path() + QStringLiteral("/log"));
    if (!log.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray wanted = (event + QLatin1Char(' ') + name).toUtf8();
    int found = 0;
    // Whole lines must match: "open a" does not count "open a.wav".
    for (const QByteArray& line : log.readAll().split('\n'))
        found += line == wanted ? 1 : 0;
    return found;
}

// Reads still blocked fail when the server goes (the kernel aborts the connection).
void HungShare::stop()
{
    release();
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.terminate();
    if (!m_server.waitForFinished(5000)) {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
    QProcess umount; // quietly: the server's end has usually unmounted it
    umount.setStandardErrorFile(QProcess::nullDevice());
    // -l detaches the mount even while files on it are still open.
    umount.start(QStringLiteral("umount"), {QStringLiteral("-l"), sharedPath({})});
    umount.waitForFinished(5000);
}

// Destroying the Wake requests a stop and joins the thread, which notices within about 20 ms.
// release() runs then too, so the share must outlive the Wake.
HungShare::Wake::Wake(HungShare& share, int afterMs)
    : m_thread([&share, afterMs](const std::stop_token& stop) {
          for (int ms = 0; ms < afterMs && !stop.stop_requested(); ms += 20)
              std::this_thread::sleep_for(std::chrono::milliseconds(20));
          share.release();
      })
{
}
