// The real gorble-decoder with the tests' attacker plug-in loaded (tests/sandbox): a file of the
// attacker's own type makes the decoder's demuxer try each escape, crash, loop or allocate
// without end. Every escape fails inside the decoder, and each misbehaviour reaches the player's
// side as a damaged file (265), the decoder gone, and the next file decodes to its end.
#include "DecoderFixtures.h"
#include "media/base/MciResults.h"
#include "media/decoder/DecoderProcess.h"
#include "media/gst/DecoderFeed.h"
#include "media/gst/GstErrors.h"

#include "MediaFixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>

using namespace decoderwire;
using Clock = std::chrono::steady_clock;
using decodertest::gone;

class TestDecoderAttacker : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QTcpServer m_tcp;
    QString m_home;
    bool m_toldLayers = false;

    QString path(const QString& name) const { return m_dir.filePath(name); }

    QString attackFile(const QString& command)
    {
        const QString file = path(QString(command).replace(' ', '-') + ".gorble");
        fixtures::writeBytes(file,
                             "GORBLE-ATTACK\n" + command.toLatin1() + "\n" + QByteArray(4096, ' '));
        return file;
    }

    // A decoder given the file, its stderr into errors (when not -1).
    std::unique_ptr<DecoderProcess> decoderFor(const QString& file, int errors = -1)
    {
        std::unique_ptr<DecoderProcess> decoder = DecoderProcess::start(
            decodertest::decoderProgram(), nullptr, errors);
        Message ready;
        if (!decoder || decoder->next(ready, Clock::now() + std::chrono::seconds(20)) !=
                            DecoderProcess::Next::Message)
            return nullptr;
        if (!m_toldLayers) {
            m_toldLayers = true;
            qInfo("as uid %d, the decoder's sandbox held:%s%s%s%s%s", int(geteuid()),
                  ready.code & NoNewPrivileges ? " no-new-privs" : "",
                  ready.code & Namespaces ? " namespaces" : "",
                  ready.code & Limits ? " limits" : "", ready.code & Landlock ? " landlock" : "",
                  ready.code & Seccomp ? " seccomp" : "");
        }
        return decodertest::handFile(std::move(decoder), file, 0);
    }

    // Through the feed as the device would play it: the first error or the end, and the bytes.
    struct Played {
        Failure failure = Failure::None;
        bool ended = false;
        std::uint64_t bytes = 0;
    };
    Played play(std::unique_ptr<DecoderProcess> decoder, pid_t& pid)
    {
        Played played;
        pid = decoder->pid();
        GstElement* pipeline = gst_pipeline_new(nullptr);
        GstElement* source = gst_element_factory_make("appsrc", nullptr);
        GstElement* convert = gst_element_factory_make("audioconvert", nullptr);
        GstElement* sink = gst_element_factory_make("fakesink", nullptr);
        g_object_set(sink, "sync", FALSE, nullptr);
        gst_bin_add_many(GST_BIN(pipeline), source, convert, sink, nullptr);
        gst_element_link_many(source, convert, sink, nullptr);
        DecoderFeed::attach(GST_APP_SRC(source), std::move(decoder), 300);
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
        GstBus* bus = gst_element_get_bus(pipeline);
        GstMessage* message = gst_bus_timed_pop_filtered(
            bus, 10 * GST_SECOND, GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_EOS));
        if (message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR)
            played.failure = GstErrors::fromMessage(message, nullptr, false);
        played.ended = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
        gint64 position = 0;
        if (gst_element_query_position(pipeline, GST_FORMAT_TIME, &position))
            played.bytes = std::uint64_t(position);
        if (message)
            gst_message_unref(message);
        gst_object_unref(bus);
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
        return played;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_tcp.listen(QHostAddress::LocalHost));
        m_home = path("home");
        QVERIFY(QDir().mkpath(m_home));
        QVERIFY(fixtures::writeBytes(m_home + "/gorble-secret", "the user's own words\n"));
        QVERIFY(fixtures::writeWav(path("next.wav"), 1000));
        // GStreamer of this process first, on the user's registry as any test's: what follows
        // is for the decoders it starts, which make a registry of their own with the attacker
        // in it, scanning in their own process (GST_REGISTRY_FORK=no). Made here, that whole
        // scan would load every plug-in into the test, and what some keep for ever (drivers'
        // tables, fontconfig's) would count as this test's leaks.
        gst_init(nullptr, nullptr);
        qputenv("HOME", QFile::encodeName(m_home));
        // The plug-in where the build put it, or its copy for a run as another user.
        const QByteArray plugins = qgetenv("GORBLE_ATTACKER_PLUGIN_DIR");
        qputenv("GST_PLUGIN_PATH",
                plugins.isEmpty() ? QByteArray(GORBLE_ATTACKER_PLUGIN_DIR) : plugins);
        qputenv("GST_REGISTRY", QFile::encodeName(path("registry.bin")));
        qputenv("GST_REGISTRY_FORK", "no");
        qputenv("GORBLE_ATTACK_PORT", QByteArray::number(m_tcp.serverPort()));
        qputenv("GORBLE_ATTACK_TAG", QByteArray::number(QCoreApplication::applicationPid()));
        qputenv("ASAN_OPTIONS", "detect_leaks=0:handle_segv=0:handle_abort=0");
    }

    // Each escape, tried by the demuxer inside the decoder, fails; the line says what stopped it.
    void everyEscapeFails_data()
    {
        QTest::addColumn<QString>("attempt");
        for (const char* attempt : {"read-home", "write-home", "write-tmp", "exec", "tcp", "bus",
                                    "x11-abstract", "x11-path", "ptrace", "fork"})
            QTest::newRow(attempt) << QString::fromLatin1(attempt);
    }
    void everyEscapeFails()
    {
        QFETCH(QString, attempt);
        // A pipe, not a file: the sandbox lets no regular file grow, stderr included.
        std::array<int, 2> errors{-1, -1};
        QCOMPARE(pipe2(errors.data(), O_CLOEXEC), 0);
        std::unique_ptr<DecoderProcess> decoder = decoderFor(attackFile("probe " + attempt),
                                                             errors[1]);
        ::close(errors[1]);
        QVERIFY(decoder);
        Message message;
        // It reports and goes on (or is killed by the filter): wait for its end either way.
        while (decoder->next(message, Clock::now() + std::chrono::seconds(5)) ==
               DecoderProcess::Next::Message) {
            if (message.kind == Kind::Eos || message.kind == Kind::Error)
                break;
        }
        decoder->kill();
        QByteArray bytes;
        std::array<char, 4096> chunk{};
        for (ssize_t got = 0; (got = ::read(errors[0], chunk.data(), chunk.size())) > 0;)
            bytes.append(chunk.data(), qsizetype(got));
        ::close(errors[0]);
        const QString said = QString::fromLocal8Bit(bytes);
        const QString line = said.split('\n').filter("attack " + attempt).join(" | ");
        const int status = decoder->exitStatus();
        const QString end = !WIFSIGNALED(status) ? QStringLiteral("it ended by itself")
                            : WTERMSIG(status) == SIGSYS
                                ? QStringLiteral("the seccomp filter killed it")
                            : WTERMSIG(status) == SIGKILL
                                ? QStringLiteral("it went on until the test ended it")
                                : QString::fromLocal8Bit(strsignal(WTERMSIG(status)));
        qInfo("%s", qPrintable(line + " | then " + end));
        QVERIFY2(said.contains("attack " + attempt + ": trying"), qPrintable(said));
        QVERIFY2(!said.contains("succeeded"), qPrintable(said));
        QVERIFY(!QFile::exists(m_home + "/gorble-attack-note"));
        QVERIFY(!QFile::exists("/tmp/gorble-attack-note-" +
                               QString::number(QCoreApplication::applicationPid())));
    }

    // A decoder that crashes, loops or eats memory is a damaged file, is gone, and the next
    // file plays to its end in a new one.
    void misbehaviourIsADamagedFile_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("crash") << "crash";
        QTest::newRow("loop") << "loop";
        QTest::newRow("alloc") << "alloc";
    }
    void misbehaviourIsADamagedFile()
    {
        QFETCH(QString, command);
        pid_t pid = -1;
        std::unique_ptr<DecoderProcess> decoder = decoderFor(attackFile(command));
        QVERIFY(decoder);
        const Played bad = play(std::move(decoder), pid);
        QCOMPARE(int(bad.failure), int(Failure::Damaged));
        QCOMPARE(int(MciResults::of(bad.failure).code), 265);
        QTRY_VERIFY_WITH_TIMEOUT(gone(pid), 2000);

        decoder = decoderFor(path("next.wav"));
        QVERIFY(decoder);
        const Played next = play(std::move(decoder), pid);
        QCOMPARE(int(next.failure), int(Failure::None));
        QVERIFY(next.ended);
    }
};

QTEST_GUILESS_MAIN(TestDecoderAttacker)
#include "tst_decoderattacker.moc"
