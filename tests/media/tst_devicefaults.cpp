// What goes wrong around a playing device: the end of a file arriving inside a nested event
// loop, a pipeline stuck in its streaming thread, a file cut short, deleted or replaced while
// it plays, and the sound server going away and coming back. Each time the player carries on
// and a good file plays next.
#include "MediaFixtures.h"
#include "PrivateSoundServer.h"
#include "media/TMediaPlayer.h"
#include "media/base/BoundedStep.h"
#include "media/base/MciResults.h"
#include "media/gst/GstErrors.h"
#include "media/gst/SessionEnd.h"

#include <QAbstractEventDispatcher>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <gst/gst.h>

namespace {

constexpr int kInitFailed = int(MciCode::InitFailed);
constexpr int kToneMs = 3000;

} // namespace

class TestDeviceFaults : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_good;

    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    // The good tone opens and plays in the same player: it has carried on.
    void goodFilePlays(TMediaPlayer& player)
    {
        QCOMPARE(fixtures::openFailure(player, m_good), QString());
        player.Play();
        QCOMPARE(player.Error(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(player.Position() >= 200, 5000);
        QCOMPARE(player.Mode(), mpPlaying);
        player.Stop();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_good = path("good.wav");
        QVERIFY(fixtures::writeWav(m_good, kToneMs));
    }

    void cleanupTestCase()
    {
        // Nothing of a stuck pipeline may be left running when the process ends.
        QTRY_COMPARE_WITH_TIMEOUT(SessionEnd::pending(), 0, 15000);
    }

    // Who is blamed for an error: the sound output only for its own failures, never for the
    // file's data, even when the sink is the element that noticed it.
    void errorsBlameTheirCause_data()
    {
        QTest::addColumn<quint32>("domain");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("fromSink");
        QTest::addColumn<int>("expected");
        const quint32 resource = GST_RESOURCE_ERROR;
        const quint32 stream = GST_STREAM_ERROR;
        const quint32 core = GST_CORE_ERROR;
        QTest::newRow("sink cannot open its output")
            << resource << int(GST_RESOURCE_ERROR_OPEN_WRITE) << true << kInitFailed;
        QTest::newRow("sink loses its server")
            << resource << int(GST_RESOURCE_ERROR_FAILED) << true << kInitFailed;
        QTest::newRow("sink state change fails")
            << core << int(GST_CORE_ERROR_STATE_CHANGE) << true << kInitFailed;
        QTest::newRow("caps never agree at the sink")
            << stream << int(GST_STREAM_ERROR_FORMAT) << true << int(MciCode::Damaged);
        QTest::newRow("decoding fails at the sink")
            << stream << int(GST_STREAM_ERROR_DECODE) << true << int(MciCode::Damaged);
        QTest::newRow("data flow stops upstream")
            << stream << int(GST_STREAM_ERROR_FAILED) << false << int(MciCode::Damaged);
        QTest::newRow("unknown type") << stream << int(GST_STREAM_ERROR_TYPE_NOT_FOUND) << false
                                      << int(MciCode::UnknownFormat);
    }

    void errorsBlameTheirCause()
    {
        QFETCH(quint32, domain);
        QFETCH(int, code);
        QFETCH(bool, fromSink);
        QFETCH(int, expected);
        QCOMPARE(int(MciResults::of(GstErrors::fromBusError(domain, code, false, fromSink)).code),
                 expected);
    }

    // Run once more with QT_NO_GLIB=1 (see CMakeLists.txt): Qt's own dispatcher, no GLib
    // context anywhere, and the end of the file still arrives, inside a nested loop too.
    void endArrivesInsideANestedLoop()
    {
        const bool withoutGlib = qEnvironmentVariableIsSet("QT_NO_GLIB");
        const QByteArray dispatcher =
            QAbstractEventDispatcher::instance()->metaObject()->className();
        QCOMPARE(dispatcher.contains("Glib"), !withoutGlib);
        QVERIFY(fixtures::writeWav(path("short.wav"), 300));
        TMediaPlayer player;
        player.setDeviceOptions(fixtures::silentSinks());
        QCOMPARE(fixtures::openFailure(player, path("short.wav")), QString());
        player.Play();
        bool stopped = false;
        QEventLoop outer;
        QTimer::singleShot(0, &outer, [&] {
            QEventLoop nested;
            QTimer poll;
            // Looks at what the bar shows, which only the end of the stream changes.
            QObject::connect(&poll, &QTimer::timeout, &nested, [&] {
                if (!player.enabledSet().has(btStop)) {
                    stopped = true;
                    nested.quit();
                }
            });
            poll.start(10);
            QTimer::singleShot(5000, &nested, &QEventLoop::quit);
            nested.exec();
            outer.quit();
        });
        outer.exec();
        QVERIFY(stopped);
        QCOMPARE(player.Mode(), mpStopped);
        QCOMPARE(player.Position(), player.Length());
    }

    // The sink sleeps for seconds on its first buffer: the open gives up at its bound, and
    // ending that pipeline, which waits for the sleeping thread, does not hold the window.
    void stuckPipelineDoesNotHoldTheWindow()
    {
        MciOptions options = fixtures::silentSinks();
        options.audioSink = QStringLiteral("identity sleep-time=4000000 ! fakesink");
        options.openBoundMs = 300;
        TMediaPlayer player;
        player.setDeviceOptions(options);
        QElapsedTimer clock;
        clock.start();
        const QString text = fixtures::openFailure(player, m_good);
        const qint64 openAndCloseMs = clock.elapsed();
        QVERIFY(text.contains(QStringLiteral("too long")));
        // Both waits, the open's and the teardown's, are bounded; the sleep is not.
        QVERIFY2(openAndCloseMs < 2500, qPrintable(QString::number(openAndCloseMs)));
        // The stuck pipeline is still being ended: by its teardown, or by the preroll's worker
        // that the open walked away from and that ends it when the sleep is over.
        QVERIFY(SessionEnd::pending() > 0 || BoundedStep::pending() > 0);
        player.setDeviceOptions(fixtures::silentSinks());
        goodFilePlays(player);
        QTRY_COMPARE_WITH_TIMEOUT(BoundedStep::pending(), 0, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(SessionEnd::pending(), 0, 10000);
    }

    void fileChangedWhilePlaying_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("cut to its header") << "truncate";
        QTest::newRow("cut mid-way") << "halve";
        QTest::newRow("deleted") << "delete";
        QTest::newRow("overwritten with noise") << "overwrite";
    }

    void fileChangedWhilePlaying()
    {
        QFETCH(QString, change);
        const QString file = path("changing.wav");
        QVERIFY(fixtures::writeWav(file, kToneMs));
        TMediaPlayer player;
        player.setDeviceOptions(fixtures::silentSinks());
        QCOMPARE(fixtures::openFailure(player, file), QString());
        player.Play();
        QTRY_VERIFY_WITH_TIMEOUT(player.Position() >= 300, 5000);
        QFile target(file);
        if (change == QLatin1String("truncate")) {
            QVERIFY(target.resize(44));
        } else if (change == QLatin1String("halve")) {
            QVERIFY(target.resize(target.size() / 2 + 1));
        } else if (change == QLatin1String("delete")) {
            QVERIFY(target.remove());
        } else {
            QVERIFY(target.open(QIODevice::WriteOnly));
            QByteArray noise(200000, '\0');
            for (int i = 0; i < noise.size(); ++i)
                noise[i] = char((i * 7919 + 13) % 251);
            target.write(noise);
            target.close();
        }
        // It ends, at its end or at an error, and nothing hangs.
        QTRY_VERIFY_WITH_TIMEOUT(!player.enabledSet().has(btStop), 10000);
        qInfo("ended with %d: %s", player.Error(), qPrintable(player.ErrorMessage()));
        QVERIFY(player.Error() != kInitFailed);
        goodFilePlays(player);
    }

    // The sound server goes while a file plays: playback ends with the sound-output failure
    // (not "damaged", which the decoder cut off from its output says next) and keeps its
    // position; Play fails with that text while the server is away and plays on from there
    // once it is back.
    void soundServerGoesAndComesBack()
    {
        if (!PrivateSoundServer::available())
            QSKIP("pulseaudio is not installed");
        const QString runtime = path("runtime");
        QVERIFY(QDir().mkpath(runtime));
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
        // A client must never start a server of its own behind the test's back.
        const QString clientConf = path("client.conf");
        QVERIFY(fixtures::writeBytes(clientConf, "autospawn = no\n"));
        qputenv("PULSE_CLIENTCONFIG", clientConf.toLocal8Bit());
        PrivateSoundServer server(runtime + QStringLiteral("/pulse/native"));
        if (!server.start())
            QSKIP("could not start a PulseAudio server here");

        TMediaPlayer player; // the device's own choice of sinks: the sound server's
        QCOMPARE(fixtures::openFailure(player, m_good), QString());
        player.Play();
        QTRY_VERIFY_WITH_TIMEOUT(player.Position() >= 300, 5000);
        server.stop();
        QTRY_COMPARE_WITH_TIMEOUT(player.Error(), kInitFailed, 5000);
        QVERIFY(!player.enabledSet().has(btStop));
        const int keptAt = player.Position();
        QVERIFY2(keptAt >= 300 && keptAt < kToneMs, qPrintable(QString::number(keptAt)));
        QCOMPARE(player.Mode(), mpStopped);

        player.Play();
        QCOMPARE(player.Error(), kInitFailed);
        QCOMPARE(player.ErrorMessage(), QStringLiteral("A problem occurred in initializing MCI."));
        QCOMPARE(player.Mode(), mpStopped);
        QCOMPARE(player.Position(), keptAt);

        QVERIFY(server.start());
        player.Play();
        QCOMPARE(player.Error(), 0);
        QCOMPARE(player.Mode(), mpPlaying);
        QVERIFY(player.Position() >= keptAt - 50);
        QTRY_VERIFY_WITH_TIMEOUT(player.Position() >= keptAt + 200, 5000);
        player.Close();
        server.stop();
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
        qunsetenv("PULSE_CLIENTCONFIG");
    }
};

QTEST_MAIN(TestDeviceFaults)
#include "tst_devicefaults.moc"
