/*
 * Runs a private pulseaudio process with a null sink and records that sink through a parec
 * process. The constructor looks for the tools, then start() launches the server and polls
 * answers() until pactl gets a reply; a failure on the way fills m_why, which available() reads.
 * startRecording() and stopRecording() then bracket a stretch of playback, and loudMs() measures
 * the bytes. PULSE_SERVER is set for the whole process, so construct this before the player
 * connects to sound.
 */
#include "SoundServer.h"

#include "MediaFixtures.h"

#include <QElapsedTimer>
#include <QStandardPaths>
#include <QThread>

namespace {

constexpr int kStartMs = 10000;
// 8000 / 100 * 2 = 160 bytes: 80 two-byte samples, or 10 ms.
constexpr int kWindowBytes = SoundServer::kRate / 100 * 2;

// Waits up to `ms` for `ready` to hold, asking every 50 ms.
template <typename Ready>
bool waitFor(Ready ready, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!ready()) {
        if (clock.elapsed() > ms)
            return false;
        QThread::msleep(50);
    }
    return true;
}

} // namespace

SoundServer::SoundServer()
{
    for (const char* tool : {"pulseaudio", "parec", "pactl"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            m_why = QStringLiteral("%1 is not installed").arg(QString::fromLatin1(tool));
    }
    if (available() && !start())
        m_why = QStringLiteral("the sound server did not start: ") +
                QString::fromLocal8Bit(m_server.readAllStandardError());
}

SoundServer::~SoundServer()
{
    // The recorder goes first, since it is a client of the server.
    for (QProcess* process : {&m_recorder, &m_server}) {
        process->terminate();
        if (!process->waitForFinished(3000))
            process->kill();
        process->waitForFinished(3000);
    }
}

// The socket lies in a folder of our own, named to the player by PULSE_SERVER.
bool SoundServer::start()
{
    const QString socket = m_dir.filePath(QStringLiteral("native"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
    env.insert(QStringLiteral("HOME"), m_dir.path());
    m_server.setProcessEnvironment(env);
    m_server.start(QStringLiteral("pulseaudio"),
                   {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                    QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--disallow-exit"),
                    QStringLiteral("--load=module-native-protocol-unix socket=") + socket,
                    QStringLiteral("--load=module-null-sink sink_name=heard"),
                    QStringLiteral("--load=module-always-sink")});
    // Set before the polling below, because pactl, and later parec, inherit it to find the socket.
    qputenv("PULSE_SERVER", ("unix:" + socket).toLocal8Bit());
    return m_server.waitForStarted() && waitFor([this] { return answers(); }, kStartMs);
}

bool SoundServer::answers() const
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("info")});
    return pactl.waitForFinished(3000) && pactl.exitStatus() == QProcess::NormalExit &&
           pactl.exitCode() == 0;
}

bool SoundServer::startRecording()
{
    m_recorder.start(QStringLiteral("parec"),
                     {QStringLiteral("--device=heard.monitor"), QStringLiteral("--raw"),
                      QStringLiteral("--format=s16le"), QStringLiteral("--channels=1"),
                      QStringLiteral("--rate=%1").arg(kRate), QStringLiteral("--latency-msec=20")});
    // Waiting for bytes, not just for the process, means sound played after a true return is
    // recorded.
    return m_recorder.waitForStarted() && m_recorder.waitForReadyRead(kStartMs);
}

QByteArray SoundServer::stopRecording()
{
    // What arrived so far is taken first; the read after the exit adds the tail.
    QByteArray heard = m_recorder.readAllStandardOutput();
    m_recorder.terminate();
    m_recorder.waitForFinished(3000);
    return heard + m_recorder.readAllStandardOutput();
}

int loudMs(const QByteArray& samples, double level)
{
    int ms = 0;
    // A partial window at the end is dropped: 400 bytes give windows at 0 and 160, so at most 20
    // ms.
    for (qsizetype at = 0; at + kWindowBytes <= samples.size(); at += kWindowBytes) {
        if (fixtures::loudness(samples.mid(at, kWindowBytes)) > level)
            ms += 10;
    }
    return ms;
}
