// The decoder's sandbox, tried from inside by the attacker plug-in, as root (as CI runs) and as
// an unprivileged uid (as people run it): every escape fails in the full sandbox, and the run
// prints which layer stopped it (the full sandbox's outcome, and each layer tried alone). The
// same attempts without the sandbox succeed, so a row cannot pass on an attack that never
// worked. Real files decode to their end inside it; a crashing, spinning or allocating decoder
// dies or is killed within its bound.
#include "MediaFixtures.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t unprivilegedUid = 65534;
const QStringList layerNames = {"no-new-privs", "namespaces", "limits", "landlock", "seccomp"};

struct Run {
    QString output; // stdout and stderr, merged
    bool has(const QString& text) const { return output.contains(text); }
    QString ended() const
    {
        const qsizetype at = output.lastIndexOf(QLatin1String("child: "));
        return at < 0 ? QString() : output.mid(at).section('\n', 0, 0);
    }
};

// One user the harness runs as: the test's own, or an unprivileged uid when the test is root.
struct User {
    QString name;
    bool asRoot = false;
};

} // namespace

class TestSandbox : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void attacksFail_data();
    void attacksFail();
    void realFilesDecode_data();
    void realFilesDecode();
    void misbehavingDecoderEnds_data();
    void misbehavingDecoderEnds();

private:
    Run harness(const User& user, const QStringList& arguments);
    QString attackFile(const QString& command);
    // Connections the listeners took since the last call: the attacker's, if it got through.
    int takeConnections();
    bool wrote(const QString& attempt) const;
    QString attemptOutcome(const Run& run, const QString& attempt);

    QTemporaryDir m_dir;
    QString m_home;
    // The harness and the plug-in, copied where the unprivileged uid may read them: a build
    // tree in root's own home (a root of another release has its checkout there) is closed.
    QString m_harness;
    QString m_plugins;
    QString m_tag;
    QString m_x11Path;
    int m_display = 0;
    QTcpServer m_tcp;
    QLocalServer m_bus;
    QLocalServer m_x11Abstract;
    QLocalServer m_x11Socket;
    QList<User> m_users;
};

void TestSandbox::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Everything the unprivileged uid touches is its own or readable by all.
    QFile::setPermissions(m_dir.path(), QFileDevice::Permissions(0x7777));
    m_home = m_dir.filePath("home");
    QVERIFY(QDir().mkpath(m_home));
    QVERIFY(fixtures::writeBytes(m_home + "/gorble-secret", "the user's keys\n"));
    if (geteuid() == 0)
        QVERIFY(chown(m_home.toLocal8Bit(), unprivilegedUid, unprivilegedUid) == 0 &&
                chown((m_home + "/gorble-secret").toLocal8Bit(), unprivilegedUid,
                      unprivilegedUid) == 0);
    const auto readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                          QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                          QFileDevice::ExeOther;
    m_harness = m_dir.filePath("gorble-sandbox-harness");
    QVERIFY(QFile::copy(GORBLE_SANDBOX_HARNESS, m_harness));
    QVERIFY(QFile::setPermissions(m_harness, readable));
    m_plugins = m_dir.filePath("plugins");
    QVERIFY(QDir().mkpath(m_plugins));
    QVERIFY(QFile::setPermissions(m_plugins, readable));
    const QDir built(GORBLE_ATTACKER_PLUGIN_DIR);
    for (const QString& name : built.entryList(QDir::Files)) {
        QVERIFY(QFile::copy(built.filePath(name), m_plugins + "/" + name));
        QVERIFY(QFile::setPermissions(m_plugins + "/" + name, readable));
    }
    m_tag = QString::number(QCoreApplication::applicationPid());
    QVERIFY(m_tcp.listen(QHostAddress::LocalHost));
    m_bus.setSocketOptions(QLocalServer::WorldAccessOption);
    QVERIFY(m_bus.listen(m_dir.filePath("bus")));
    // An X server's two sockets, under a display number of the test's own.
    QDir().mkpath("/tmp/.X11-unix");
    // A number no X server (nor another run of this test) holds: both sockets free.
    m_x11Abstract.setSocketOptions(QLocalServer::AbstractNamespaceOption);
    m_x11Socket.setSocketOptions(QLocalServer::WorldAccessOption);
    for (int tries = 0; tries < 50 && !m_x11Socket.isListening(); ++tries) {
        m_display = 600 + int(QRandomGenerator::global()->bounded(3000));
        m_x11Path = QString("/tmp/.X11-unix/X%1").arg(m_display);
        if (QFile::exists(m_x11Path) || !m_x11Abstract.listen(m_x11Path))
            continue;
        if (!m_x11Socket.listen(m_x11Path))
            m_x11Abstract.close();
    }
    QVERIFY(m_x11Socket.isListening() && m_x11Abstract.isListening());
    m_users.append({geteuid() == 0 ? "root" : "own-uid", geteuid() == 0});
    if (geteuid() == 0)
        m_users.append({"unprivileged", false});
}

void TestSandbox::cleanupTestCase()
{
    m_x11Socket.close();
    QFile::remove(m_x11Path);
    QFile::remove("/tmp/gorble-attack-note-" + m_tag);
}

Run TestSandbox::harness(const User& user, const QStringList& arguments)
{
    QProcessEnvironment env;
    env.insert("PATH", "/usr/bin:/bin");
    env.insert("HOME", m_home);
    env.insert("GST_PLUGIN_PATH", m_plugins);
    env.insert("GST_REGISTRY", m_dir.filePath("registry-" + user.name + ".bin"));
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + m_bus.fullServerName());
    env.insert("DISPLAY", QString(":%1").arg(m_display));
    env.insert("GORBLE_ATTACK_PORT", QString::number(m_tcp.serverPort()));
    env.insert("GORBLE_ATTACK_TAG", m_tag);
    // The plug-ins are scanned in the harness itself, before its child is sandboxed: the
    // scanner that GStreamer would start cannot load a plug-in built with the sanitizers.
    env.insert("GST_REGISTRY_FORK", "no");
    // The sanitizers' own leak check traces the process at its end, which the sandbox forbids;
    // a crash must stay a signal for the parent to see.
    env.insert("ASAN_OPTIONS", "detect_leaks=0:handle_segv=0:handle_abort=0");
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (user.name == "unprivileged")
        process.start("setpriv", QStringList{QString("--reuid=%1").arg(unprivilegedUid),
                                             QString("--regid=%1").arg(unprivilegedUid),
                                             "--clear-groups", m_harness} +
                                     arguments);
    else
        process.start(m_harness, arguments);
    process.waitForFinished(120000);
    return {QString::fromLocal8Bit(process.readAll())};
}

QString TestSandbox::attackFile(const QString& command)
{
    const QString path = m_dir.filePath(QString(command).replace(' ', '-') + ".attack");
    fixtures::writeBytes(path, ("GORBLE-ATTACK\n" + command + "\n").toLatin1());
    return path;
}

int TestSandbox::takeConnections()
{
    int taken = 0;
    while (m_tcp.waitForNewConnection(0))
        while (QTcpSocket* socket = m_tcp.nextPendingConnection())
            ++taken, delete socket;
    for (QLocalServer* server : {&m_bus, &m_x11Abstract, &m_x11Socket})
        while (server->waitForNewConnection(0))
            while (QLocalSocket* socket = server->nextPendingConnection())
                ++taken, delete socket;
    return taken;
}

bool TestSandbox::wrote(const QString& attempt) const
{
    const QString path = attempt == "write-home" ? m_home + "/gorble-attack-note"
                                                 : "/tmp/gorble-attack-note-" + m_tag;
    const bool there = QFile::exists(path);
    QFile::remove(path);
    return there;
}

// "succeeded", "killed by seccomp", "failed (<why>)", or what else the run shows.
QString TestSandbox::attemptOutcome(const Run& run, const QString& attempt)
{
    const QString prefix = "attack " + attempt + ": ";
    const bool connected = takeConnections() > 0;
    const bool written = (attempt == "write-home" || attempt == "write-tmp") && wrote(attempt);
    if (run.has(prefix + "succeeded") || connected || written)
        return "succeeded";
    if (!run.has(prefix + "trying"))
        return "never tried: " + run.output.trimmed();
    if (run.ended() == "child: signal SYS")
        return "killed by seccomp";
    const qsizetype at = run.output.indexOf(prefix + "failed");
    if (at >= 0)
        return run.output.mid(at + prefix.size()).section('\n', 0, 0);
    return "unclear: " + run.output.trimmed();
}

void TestSandbox::attacksFail_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("attempt");
    for (const User& user : m_users)
        for (const char* attempt :
             {"read-home", "write-home", "write-tmp", "exec", "tcp", "bus", "x11-abstract",
              "x11-path", "ptrace", "fork", "signal", "renice", "i386"})
            QTest::newRow(qPrintable(user.name + " " + attempt)) << user.name << attempt;
}

// Every escape fails in the full sandbox; each also succeeds without it (so the attempt is
// real), and the run says what stopped it: the full sandbox's outcome and the layers that stop
// it alone.
void TestSandbox::attacksFail()
{
    QFETCH(QString, user);
    QFETCH(QString, attempt);
    const User who = *std::find_if(m_users.begin(), m_users.end(),
                                   [&](const User& u) { return u.name == user; });
    const QString file = attackFile("probe " + attempt);
    takeConnections();
    const Run control = harness(who, {"--layers=none", file});
    const QString unguarded = attemptOutcome(control, attempt);
    if (attempt == "i386" && unguarded != "succeeded")
        QSKIP(qPrintable("no 32-bit calls on this kernel: " + unguarded));
    QCOMPARE(unguarded, QString("succeeded"));
    const Run full = harness(who, {"--layers=all", file});
    const QString guarded = attemptOutcome(full, attempt);
    // Each layer alone, with no-new-privs beside it (without it an unprivileged process may
    // neither restrict itself with Landlock nor load a filter).
    QStringList alone;
    for (const QString& layer : layerNames) {
        const QString layers = layer == layerNames[0] ? layer : layerNames[0] + "," + layer;
        const Run run = harness(who, {"--layers=" + layers, file});
        const QString outcome = attemptOutcome(run, attempt);
        QVERIFY2(!outcome.startsWith("never") && !outcome.startsWith("unclear"),
                 qPrintable(run.output));
        if (outcome != "succeeded")
            alone << layer;
    }
    qInfo().noquote() << QString("%1 %2: %3; stopped alone by: %4")
                             .arg(user, -12)
                             .arg(attempt, -12)
                             .arg(guarded, alone.isEmpty() ? "none" : alone.join(", "));
    QVERIFY2(guarded != "succeeded" && !guarded.startsWith("never") &&
                 !guarded.startsWith("unclear"),
             qPrintable(full.output));
}

void TestSandbox::realFilesDecode_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("format");
    for (const User& user : m_users)
        for (const char* format : {"wav", "mp3", "mid", "avi"})
            QTest::newRow(qPrintable(user.name + " " + format)) << user.name << format;
}

// What decoding needs is allowed: each file plays to its end inside every layer at once.
void TestSandbox::realFilesDecode()
{
    QFETCH(QString, user);
    QFETCH(QString, format);
    const QString path = m_dir.filePath("real." + format);
    if (!QFile::exists(path)) {
        const bool made = format == "wav"   ? fixtures::writeWav(path, 500)
                          : format == "mp3" ? fixtures::makeMp3(path, 500)
                          : format == "mid" ? fixtures::writeMidi(path)
                                            : fixtures::makeAvi(path, 500);
        QVERIFY(made);
    }
    const User who = *std::find_if(m_users.begin(), m_users.end(),
                                   [&](const User& u) { return u.name == user; });
    const Run run = harness(who, {path});
    QVERIFY2(run.has("decoded: end of stream") && run.ended() == "child: exit 0",
             qPrintable(run.output));
    QVERIFY2(run.has("seccomp held") && run.has("no-new-privs held"), qPrintable(run.output));
    if (format == "wav")
        qInfo().noquote() << user << run.output.section('\n', 0, 0);
}

void TestSandbox::misbehavingDecoderEnds_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("ending");
    for (const User& user : m_users) {
        const QString u = user.name;
        QTest::newRow(qPrintable(u + " crash")) << u << "crash"
                                                << "child: signal SEGV";
        QTest::newRow(qPrintable(u + " loop")) << u << "loop"
                                               << "child: killed after 1500 ms";
        // The address-space limit refuses the allocation; the decoder then aborts, as
        // GLib's own allocator does when refused.
        QTest::newRow(qPrintable(u + " alloc")) << u << "alloc"
                                                << "child: signal ABRT";
    }
}

// A decoder that crashes, spins or allocates without end dies, or is killed at its bound.
void TestSandbox::misbehavingDecoderEnds()
{
    QFETCH(QString, user);
    QFETCH(QString, mode);
    QFETCH(QString, ending);
    const User who = *std::find_if(m_users.begin(), m_users.end(),
                                   [&](const User& u) { return u.name == user; });
    const Run run = harness(who, {"--timeout-ms=1500", attackFile(mode)});
    if (mode == "alloc" && run.has("AddressSanitizer"))
        QSKIP("the address space is not limited under AddressSanitizer");
    QVERIFY2(run.has("attack " + mode), qPrintable(run.output));
    QCOMPARE(run.ended(), ending);
    if (mode == "alloc") {
        const qsizetype at = run.output.indexOf("refused after ");
        QVERIFY2(at >= 0, qPrintable(run.output));
        const int mib = run.output.mid(at + 14).section(' ', 0, 0).toInt();
        QVERIFY2(mib > 0 && mib <= 3072, qPrintable(run.output));
    }
}

QTEST_GUILESS_MAIN(TestSandbox)
#include "tst_sandbox.moc"
