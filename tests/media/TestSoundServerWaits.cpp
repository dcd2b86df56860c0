// A sound server that takes the connection and never answers (hung, or stuck starting up):
// its client library would wait 30 s for the answer. The window must not: an open, and Play
// after the server was lost, come back within their bound with "A problem occurred in
// initializing MCI." (the sound output could not be opened; the file is not to blame), and
// the sink that the UI thread walked away from is closed and freed once the server gives up.
// GLib's criticals are fatal here (G_DEBUG), so a sink dropped with its output open fails.
#include "MediaFixtures.h"
#include "media/TMediaPlayer.h"
#include "media/device/BoundedStep.h"
#include "media/gst/PipelineTeardown.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int kInitFailed = 257;
constexpr int kToneMs = 3000;
// Scheduling on a busy machine: a bound is kept when the wait ends within this much after it.
constexpr qint64 kMarginMs = 400;

// Listens on a unix socket, takes every connection and says nothing, until it is stopped:
// then it closes them all, which the client library takes as the server's answer.
class SilentServer {
public:
    explicit SilentServer(QString path) : m_path(std::move(path)) {}
    ~SilentServer() { stop(); }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    bool start()
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(m_path);
        if (size_t(name.size()) >= sizeof(address.sun_path))
            return false;
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        ::unlink(name.constData());
        m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the socket API's own cast
        const auto* generic = reinterpret_cast<const sockaddr*>(&address);
        if (m_listener < 0 || ::bind(m_listener, generic, sizeof(address)) != 0 ||
            ::listen(m_listener, 16) != 0)
            return false;
        m_thread = std::thread([this] { acceptAll(); });
        return true;
    }

    void stop()
    {
        if (m_listener < 0)
            return;
        ::shutdown(m_listener, SHUT_RDWR); // wakes the accepting thread
        m_thread.join();
        ::close(m_listener);
        m_listener = -1;
        const std::lock_guard lock(m_mutex);
        for (const int connection : m_connections)
            ::close(connection);
        m_connections.clear();
        ::unlink(QFile::encodeName(m_path).constData());
    }

    int accepted() const { return m_accepted.load(); }

private:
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
    std::atomic<int> m_accepted{0};
};

// A PulseAudio of the test's own, with a silent output, that the test can stop.
class SoundServer {
public:
    static bool available()
    {
        return !QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty();
    }

    static bool start(const QString& socket)
    {
        const int status = QProcess::execute(
            QStringLiteral("pulseaudio"),
            {QStringLiteral("--daemonize=yes"), QStringLiteral("--exit-idle-time=-1"),
             QStringLiteral("-n"), QStringLiteral("--load=module-native-protocol-unix"),
             QStringLiteral("--load=module-null-sink sink_name=silent"),
             QStringLiteral("--load=module-always-sink")});
        return status == 0 && QFile::exists(socket);
    }

    static void stop(const QString& socket)
    {
        QProcess kill;
        kill.setStandardErrorFile(QProcess::nullDevice());
        kill.start(QStringLiteral("pulseaudio"), {QStringLiteral("-k")});
        kill.waitForFinished(5000);
        for (int i = 0; i < 100 && QFile::exists(socket); ++i)
            QTest::qWait(20);
    }
};

qint64 timed(const char* what, const std::function<void()>& action)
{
    QElapsedTimer clock;
    clock.start();
    action();
    const qint64 ms = clock.elapsed();
    qInfo("%s: %lld ms", what, ms);
    return ms;
}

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
        QTRY_COMPARE_WITH_TIMEOUT(PipelineTeardown::pending(), 0, 15000);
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
        QVERIFY(fixtures::writeBytes(clientConf, "autospawn = no\n"));
        qputenv("PULSE_CLIENTCONFIG", clientConf.toLocal8Bit());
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

    // The server goes while a file plays, and what then listens at its place never answers:
    // Play tries a new sound output within the bound and reports the output as lost.
    void playAfterServerLost()
    {
        if (!SoundServer::available())
            QSKIP("pulseaudio is not installed");
        if (!SoundServer::start(socketPath()))
            QSKIP("could not start a PulseAudio server here");
        TMediaPlayer player;
        player.setDeviceOptions(ownSoundOutput(1500));
        QCOMPARE(fixtures::openFailure(player, m_tone), QString());
        player.Play();
        QTRY_VERIFY_WITH_TIMEOUT(player.Position() >= 300, 5000);
        SoundServer::stop(socketPath());
        QTRY_COMPARE_WITH_TIMEOUT(player.Error(), kInitFailed, 5000);

        SilentServer server(socketPath());
        QVERIFY(server.start());
        const qint64 playMs = timed("play", [&] { player.Play(); });
        QVERIFY(server.accepted() > 0);
        QVERIFY2(playMs < 1500 + kMarginMs, qPrintable(QString::number(playMs)));
        QCOMPARE(player.Error(), kInitFailed);
        QCOMPARE(player.Mode(), mpStopped);
        const qint64 closeMs = timed("close", [&] { player.Close(); });
        QVERIFY2(closeMs < MciOptions::kCommandBoundMs + kMarginMs,
                 qPrintable(QString::number(closeMs)));
        everythingLetGo(server);
    }
};

QTEST_MAIN(TestSoundServerWaits)
#include "TestSoundServerWaits.moc"
