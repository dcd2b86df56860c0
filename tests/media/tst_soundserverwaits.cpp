// A sound server that takes the connection and never answers (hung, or stuck starting up):
// its client library would wait 30 s for the answer. The window must not: an open, and Play
// after the server was lost, come back within their bound with "A problem occurred in
// initializing MCI." (the sound output could not be opened; the file is not to blame), and
// the sink that the UI thread walked away from is closed and freed once the server gives up.
// GLib's criticals are fatal here (G_DEBUG), so a sink dropped with its output open fails.
#include "MediaFixtures.h"
#include "PrivateSoundServer.h"
#include "Timed.h"
#include "media/TMediaPlayer.h"
#include "media/base/BoundedStep.h"
#include "media/base/MciResults.h"
#include "media/gst/SessionEnd.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int kInitFailed = int(MciCode::InitFailed);
constexpr int kToneMs = 3000;
// Scheduling on a busy machine: a bound is kept when the wait ends within this much after it.
constexpr qint64 kMarginMs = 400;

sockaddr_un unixAddress(const QString& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(),
                std::min(size_t(name.size()), sizeof(address.sun_path) - 1));
    return address;
}

// NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the socket API's own cast
const sockaddr* generic(const sockaddr_un& address)
{
    return reinterpret_cast<const sockaddr*>(&address);
}

// Copies bytes both ways until either side closes.
void relay(int client, int server)
{
    pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    char buffer[65536];
    for (;;) {
        if (::poll(ends, 2, -1) < 0)
            return;
        for (int i = 0; i < 2; ++i) {
            if (ends[i].revents == 0)
                continue;
            const ssize_t got = ::read(ends[i].fd, buffer, sizeof(buffer));
            if (got <= 0 || ::write(ends[1 - i].fd, buffer, size_t(got)) != got)
                return;
        }
    }
}

// Listens on a unix socket, takes every connection and says nothing. Stopped, it closes them
// all, which the client library takes as the server's answer; or it answers at last, late,
// by handing every connection that it holds on to a real server.
class SilentServer {
public:
    explicit SilentServer(QString path) : m_path(std::move(path)) {}
    ~SilentServer() { stop(); }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    bool start()
    {
        const sockaddr_un address = unixAddress(m_path);
        ::unlink(address.sun_path);
        m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_listener < 0 || ::bind(m_listener, generic(address), sizeof(address)) != 0 ||
            ::listen(m_listener, 16) != 0)
            return false;
        m_thread = std::thread([this] { acceptAll(); });
        return true;
    }

    // Every connection held so far goes on to the server at `path`, which answers it.
    void answerFrom(const QString& path)
    {
        stopListening();
        const sockaddr_un address = unixAddress(path);
        const std::lock_guard lock(m_mutex);
        for (const int connection : m_connections) {
            const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (server < 0 || ::connect(server, generic(address), sizeof(address)) != 0)
                continue;
            m_servers.push_back(server);
            m_relays.emplace_back([connection, server] { relay(connection, server); });
        }
    }

    void stop()
    {
        stopListening();
        const std::lock_guard lock(m_mutex);
        for (const int fd : m_connections)
            ::shutdown(fd, SHUT_RDWR);
        for (const int fd : m_servers)
            ::shutdown(fd, SHUT_RDWR);
        for (std::thread& relay : m_relays)
            relay.join();
        m_relays.clear();
        for (const int fd : m_connections)
            ::close(fd);
        for (const int fd : m_servers)
            ::close(fd);
        m_connections.clear();
        m_servers.clear();
    }

    int accepted() const { return m_accepted.load(); }

private:
    void stopListening()
    {
        if (m_listener < 0)
            return;
        ::shutdown(m_listener, SHUT_RDWR); // wakes the accepting thread
        m_thread.join();
        ::close(m_listener);
        m_listener = -1;
        ::unlink(QFile::encodeName(m_path).constData());
    }

    void acceptAll()
    {
        for (;;) {
            const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                return;
            const std::lock_guard lock(m_mutex);
            m_connections.push_back(connection);
            ++m_accepted;
        }
    }

    QString m_path;
    int m_listener = -1;
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<int> m_connections;
    std::vector<int> m_servers;
    std::vector<std::thread> m_relays;
    std::atomic<int> m_accepted{0};
};

using fixtures::timed;

} // namespace

class TestSoundServerWaits : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_tone;

    QString runtimeDir() const { return m_dir.filePath(QStringLiteral("runtime")); }
    QString socketPath() const { return runtimeDir() + QStringLiteral("/pulse/native"); }

    // The device's own sinks (the sound server's), pictures nowhere.
    static MciOptions ownSoundOutput(int boundMs)
    {
        MciOptions options;
        options.videoSink = QStringLiteral("fakesink sync=true");
        options.openBoundMs = boundMs;
        return options;
    }

    // Every worker that waited on the silent server has ended once it gave up.
    static void everythingLetGo(SilentServer& server)
    {
        server.stop();
        QTRY_COMPARE_WITH_TIMEOUT(BoundedStep::pending(), 0, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(SessionEnd::pending(), 0, 15000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_tone = m_dir.filePath(QStringLiteral("tone.wav"));
        QVERIFY(fixtures::writeWav(m_tone, kToneMs));
        QVERIFY(QDir().mkpath(runtimeDir() + QStringLiteral("/pulse")));
        QFile::setPermissions(runtimeDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtimeDir().toLocal8Bit());
        // A client must never start a server of its own behind the test's back.
        const QString clientConf = m_dir.filePath(QStringLiteral("client.conf"));
        // No shared memory: the late server's answer comes through a relay that passes bytes only.
        QVERIFY(fixtures::writeBytes(clientConf, "autospawn = no\nenable-shm = no\n"));
        qputenv("PULSE_CLIENTCONFIG", clientConf.toLocal8Bit());
        // The process's first open also sets GStreamer up and loads its plugins (slow in the
        // sanitizer build): paid here, outside the short bound of the cases.
        TMediaPlayer player;
        player.setDeviceOptions(fixtures::silentSinks());
        QCOMPARE(fixtures::openFailure(player, m_tone), QString());
    }

    void openWithSilentServer_data()
    {
        QTest::addColumn<int>("boundMs");
        QTest::newRow("test's bound") << 1500;
        QTest::newRow("program's bound") << MciOptions::kOpenBoundMs;
    }

    // The server named by PULSE_SERVER takes the connection and never answers.
    void openWithSilentServer()
    {
        QFETCH(int, boundMs);
        const QString socket = m_dir.filePath(QStringLiteral("silent"));
        SilentServer server(socket);
        QVERIFY(server.start());
        qputenv("PULSE_SERVER", "unix:" + socket.toLocal8Bit());
        TMediaPlayer player;
        player.setDeviceOptions(ownSoundOutput(boundMs));
        QString text;
        const qint64 openMs = timed("open", [&] { text = fixtures::openFailure(player, m_tone); });
        qunsetenv("PULSE_SERVER");
        QVERIFY(server.accepted() > 0);
        QVERIFY2(openMs < boundMs + kMarginMs, qPrintable(QString::number(openMs)));
        QCOMPARE(player.Error(), kInitFailed);
        QCOMPARE(text, QStringLiteral("A problem occurred in initializing MCI."));
        everythingLetGo(server);
    }

    // The server goes while a file plays, and what then listens in its place takes the
    // connection and never answers: Play tries a new sound output within the bound and
    // reports the output as lost. When the server does answer at last, the sink that Play
    // walked away from opens, on its worker, and is closed and freed there; the next Play
    // plays on.
    void playAfterServerLost()
    {
        if (!PrivateSoundServer::available())
            QSKIP("pulseaudio is not installed");
        PrivateSoundServer sound(socketPath());
        if (!sound.start())
            QSKIP("could not start a PulseAudio server here");
        const QByteArray real = "unix:" + socketPath().toLocal8Bit();
        qputenv("PULSE_SERVER", real);
        TMediaPlayer player;
        player.setDeviceOptions(ownSoundOutput(1500));
        QCOMPARE(fixtures::openFailure(player, m_tone), QString());
        player.Play();
        QTRY_VERIFY_WITH_TIMEOUT(player.Position() >= 300, 5000);
        sound.stop();
        QTRY_COMPARE_WITH_TIMEOUT(player.Error(), kInitFailed, 5000);

        const QString silent = m_dir.filePath(QStringLiteral("late"));
        SilentServer server(silent);
        QVERIFY(server.start());
        qputenv("PULSE_SERVER", "unix:" + silent.toLocal8Bit());
        const qint64 playMs = timed("play", [&] { player.Play(); });
        QVERIFY(server.accepted() > 0);
        QVERIFY2(playMs < 1500 + kMarginMs, qPrintable(QString::number(playMs)));
        QCOMPARE(player.Error(), kInitFailed);
        QCOMPARE(player.Mode(), mpStopped);

        QVERIFY(sound.start());
        server.answerFrom(socketPath());
        QTRY_COMPARE_WITH_TIMEOUT(BoundedStep::pending(), 0, 15000);
        qputenv("PULSE_SERVER", real);
        player.Play();
        QCOMPARE(player.Error(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(player.Position() >= 600, 5000);
        const qint64 closeMs = timed("close", [&] { player.Close(); });
        QVERIFY2(closeMs < MciOptions::kCommandBoundMs + kMarginMs,
                 qPrintable(QString::number(closeMs)));
        qunsetenv("PULSE_SERVER");
        sound.stop();
        everythingLetGo(server);
    }
};

QTEST_MAIN(TestSoundServerWaits)
#include "tst_soundserverwaits.moc"
