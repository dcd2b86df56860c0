// The decoder process from the player's side: the real gorble-decoder of the build decodes the
// files the tests write into raw samples with their streams, length and end, seeks, and names
// what is wrong with a file that is not media; one that dies, hangs or sends what no decoder
// sends is noticed within the wait's bound and ended; none outlives the process that started it.
#include "media/decoder/DecoderPath.h"
#include "media/decoder/DecoderPool.h"
#include "media/decoder/DecoderProcess.h"

#include "CoverMp3.h"
#include "DecoderFixtures.h"
#include "FormatCorpus.h"
#include "MediaFixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

using namespace decoderwire;
using Clock = std::chrono::steady_clock;
using decodertest::gone;

namespace {

std::string helper()
{
    return decodertest::decoderProgram();
}

Clock::time_point in(int ms)
{
    return Clock::now() + std::chrono::milliseconds(ms);
}

// What a decoder said about one file, up to its end (or its first error).
struct Heard {
    std::optional<Message> caps;
    std::optional<Message> streams;
    std::int64_t durationNs = -2;
    std::optional<Message> error;
    std::map<std::uint32_t, std::uint64_t> bytesByEpoch;
    std::map<std::uint32_t, std::int64_t> firstStampByEpoch;
    std::map<std::uint32_t, std::string> tags;
    std::vector<std::string> artists;
    QByteArray cover;
    bool ended = false;
    DecoderProcess::Next last = DecoderProcess::Next::Message;
};

// Reads messages until the end of `epoch`, an error, or a wait that does not end in a message.
// A Seek is sent once the decoder has told the streams, when seekNs says so.
Heard listen(DecoderProcess& decoder, std::uint32_t untilEpoch = 0, std::int64_t seekNs = -1)
{
    Heard heard;
    Message message;
    bool sought = false;
    for (;;) {
        heard.last = decoder.next(message, in(5000));
        if (heard.last != DecoderProcess::Next::Message)
            return heard;
        switch (message.kind) {
        case Kind::AudioCaps: heard.caps = message; break;
        case Kind::Streams:
            heard.streams = message;
            if (seekNs >= 0 && !sought) {
                sought = true;
                decoder.send({Kind::Seek, 0, untilEpoch, seekNs, 0, {}});
            }
            break;
        case Kind::Duration: heard.durationNs = message.a; break;
        case Kind::Tag:
            heard.tags[message.code] = message.text();
            if (message.code == std::uint32_t(TagKind::Artist) && message.a == 0)
                heard.artists.clear();
            if (message.code == std::uint32_t(TagKind::Artist))
                heard.artists.push_back(message.text());
            break;
        case Kind::Cover:
            if (message.b == heard.cover.size())
                heard.cover.append(reinterpret_cast<const char*>(message.payload.data()),
                                   qsizetype(message.payload.size()));
            break;
        case Kind::Audio:
            heard.bytesByEpoch[message.epoch] += message.payload.size();
            heard.firstStampByEpoch.try_emplace(message.epoch, message.a);
            break;
        case Kind::Eos:
            if (message.epoch == untilEpoch) {
                heard.ended = true;
                return heard;
            }
            break;
        case Kind::Error: heard.error = message; return heard;
        default: break;
        }
    }
}

// A decoder that said Ready and has the file.
std::unique_ptr<DecoderProcess> startOn(const QString& path, std::uint32_t flags = 0)
{
    std::string why;
    std::unique_ptr<DecoderProcess> decoder = DecoderProcess::start(helper(), &why);
    if (!decoder) {
        qWarning("%s", why.c_str());
        return nullptr;
    }
    Message ready;
    if (decoder->next(ready, in(5000)) != DecoderProcess::Next::Message ||
        ready.kind != Kind::Ready)
        return nullptr;
    return decodertest::handFile(std::move(decoder), path, flags);
}

} // namespace

class TestDecoderProcess : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

private Q_SLOTS:
    // Where the player finds its decoder: beside itself in a build tree, in the lib tree's
    // folder of its own when installed (also when there is no decoder at all: starting that one
    // fails and says why), and the decoder of this build beside the tests.
    void decoderIsFound()
    {
        const QString prefix = path("prefix");
        QVERIFY(QDir().mkpath(prefix + "/bin") && QDir().mkpath(prefix + "/lib/gorble-player"));
        const std::string bin = QFile::encodeName(prefix + "/bin").toStdString();
        const std::string installed = bin + "/../lib/gorble-player/gorble-decoder";
        QCOMPARE(decoderProgramPath(bin), installed);
        std::string why;
        QVERIFY(!DecoderProcess::start(installed, &why));
        QVERIFY(!why.empty());
        QVERIFY(QFile::copy(QString::fromStdString(decodertest::decoderProgram()),
                            prefix + "/lib/gorble-player/gorble-decoder"));
        QCOMPARE(decoderProgramPath(bin + "/"), installed);
        QVERIFY(DecoderProcess::start(installed, nullptr));
        QVERIFY(QFile::copy(QString::fromStdString(decodertest::decoderProgram()),
                            prefix + "/bin/gorble-decoder"));
        QCOMPARE(decoderProgramPath(bin), bin + "/gorble-decoder");
        QCOMPARE(decoderProgramPath(), decodertest::decoderProgram());
    }

    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(fixtures::writeWav(path("tone.wav"), 1000));
        QVERIFY(fixtures::writeWav(path("long.wav"), 2000));
        QVERIFY(fixtures::writeMidi(path("song.mid")));
        QVERIFY(fixtures::writeBytes(path("noise.wav"), QByteArray(4096, '\x5a')));
        // The decoders started here die of the signal they are sent: in the sanitizer build
        // AddressSanitizer's own handler would turn a SIGSEGV into an abort.
        const QByteArray asan = qgetenv("ASAN_OPTIONS");
        qputenv("ASAN_OPTIONS", asan + (asan.isEmpty() ? "" : ":") + "handle_segv=0");
    }

    // Each decodes to its end as raw samples whose amount agrees with the length told.
    void decodesToTheEnd_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("lengthMs");
        QTest::addColumn<int>("toleranceMs");
        QTest::newRow("wav") << "tone.wav" << int(SampleFormat::S16LE) << 1000 << 1;
        QTest::newRow("midi") << "song.mid" << 0 << 1000 << 600;
        QTest::newRow("mp3") << "tone.mp3" << 0 << 1000 << 100;
    }
    void decodesToTheEnd()
    {
        QFETCH(QString, file);
        QFETCH(int, format);
        QFETCH(int, lengthMs);
        QFETCH(int, toleranceMs);
        if (file == QLatin1String("tone.mp3") && !fixtures::makeMp3(m_dir.filePath(file), lengthMs))
            QSKIP("gst-launch-1.0 with lamemp3enc is not available");
        std::unique_ptr<DecoderProcess> decoder = startOn(m_dir.filePath(file), SearchSoundfont);
        QVERIFY(decoder);
        const Heard heard = listen(*decoder);
        QVERIFY2(!heard.error, heard.error ? heard.error->text().c_str() : "");
        QVERIFY(heard.ended);
        QVERIFY(heard.caps);
        if (format != 0)
            QCOMPARE(int(heard.caps->code), format);
        QVERIFY(heard.streams);
        QCOMPARE(heard.streams->a, 1);
        QCOMPARE(heard.streams->b, 0);
        const std::int64_t frameBytes = sampleBytes(SampleFormat(heard.caps->code)) * heard.caps->b;
        const double decodedMs = double(heard.bytesByEpoch.at(0)) / double(frameBytes) * 1000.0 /
                                 double(heard.caps->a);
        QVERIFY2(std::abs(decodedMs - lengthMs) <= toleranceMs,
                 qPrintable(QString::number(decodedMs)));
        QCOMPARE(heard.bytesByEpoch.at(0) % std::uint64_t(frameBytes), 0u);
        if (file == QLatin1String("tone.wav"))
            QCOMPARE(heard.durationNs, 1000000000LL);
    }

    // An MP3's ID3v2 tag reaches the player as words; a movie's pictures are counted, and its
    // sound decodes as any other.
    void tellsTagsAndPictures()
    {
        const QString tagged = path("tagged.mp3");
        const QString movie = path("movie.avi");
        if (!corpus::make(corpus::Kind::Mp3Tagged, tagged, 1000) ||
            !corpus::make(corpus::Kind::Avi, movie, 1000))
            QSKIP("gst-launch-1.0 with lamemp3enc, id3v2mux, jpegenc and avimux is not available");
        std::unique_ptr<DecoderProcess> decoder = startOn(tagged);
        QVERIFY(decoder);
        Heard heard = listen(*decoder);
        QVERIFY(heard.ended);
        QCOMPARE(QString::fromStdString(heard.tags[std::uint32_t(TagKind::Title)]), "Gorble");
        QCOMPARE(QString::fromStdString(heard.tags[std::uint32_t(TagKind::Artist)]), "Bazzo");

        decoder = startOn(movie);
        QVERIFY(decoder);
        heard = listen(*decoder);
        QVERIFY(heard.ended);
        QVERIFY(heard.streams);
        QCOMPARE(heard.streams->a, 1);
        QCOMPARE(heard.streams->b, 1);
        QVERIFY(heard.bytesByEpoch[0] > 0);
    }

    // Every artist of a tag, and a picture larger than a datagram, whole.
    void tellsArtistsAndCover()
    {
        const QByteArray picture = covermp3::picture(150 * 1024);
        if (!covermp3::write(path("cover.mp3"), picture))
            QSKIP("gst-launch-1.0 with lamemp3enc is not available");
        std::unique_ptr<DecoderProcess> decoder = startOn(path("cover.mp3"));
        QVERIFY(decoder);
        const Heard heard = listen(*decoder);
        QVERIFY(heard.ended);
        QCOMPARE(heard.artists, (std::vector<std::string>{"Bazzo", "Gorble"}));
        QCOMPARE(heard.cover.size(), picture.size());
        QVERIFY(heard.cover == picture);
    }

    // Every kind of file that plays (but RAW, which has no header: the player's own plan gives
    // its layout) decodes in the decoder to its end, as long as it is, its pictures counted.
    void decodesEveryKind_data()
    {
        QTest::addColumn<int>("kind");
        using corpus::Kind;
        const std::pair<const char*, Kind> kinds[] = {{"wav", Kind::Wav},
                                                      {"wma", Kind::Wma},
                                                      {"mid", Kind::Mid},
                                                      {"mp3", Kind::Mp3},
                                                      {"mp3 xing", Kind::Mp3Xing},
                                                      {"mp3 vbr", Kind::Mp3Vbr},
                                                      {"mp3 tagged", Kind::Mp3Tagged},
                                                      {"avi", Kind::Avi},
                                                      {"mov", Kind::Mov},
                                                      {"qtw", Kind::Qtw},
                                                      {"qtw pcm", Kind::QtwPcm}};
        for (const auto& [name, kind] : kinds)
            QTest::newRow(name) << int(kind);
    }
    void decodesEveryKind()
    {
        QFETCH(int, kind);
        const auto which = corpus::Kind(kind);
        const QString file = path("kind") + QString::number(kind) + corpus::extension(which);
        if (!corpus::make(which, file, 1500))
            QSKIP("an encoder for this kind is not installed");
        std::unique_ptr<DecoderProcess> decoder = startOn(file, SearchSoundfont);
        QVERIFY(decoder);
        const Heard heard = listen(*decoder);
        QVERIFY2(!heard.error, heard.error ? heard.error->text().c_str() : "");
        QVERIFY(heard.ended && heard.caps && heard.streams);
        QCOMPARE(heard.streams->b > 0, corpus::hasVideo(which));
        const std::int64_t frameBytes = sampleBytes(SampleFormat(heard.caps->code)) * heard.caps->b;
        const double decodedMs = double(heard.bytesByEpoch.at(0)) / double(frameBytes) * 1000.0 /
                                 double(heard.caps->a);
        // About as long as made (encoders pad, a MIDI note rings on): not cut short, not doubled.
        QVERIFY2(decodedMs > 1000 && decodedMs < 3000, qPrintable(QString::number(decodedMs)));
    }

    // After a seek only what comes from the new place counts: it starts there and runs to the end.
    void seeks()
    {
        std::unique_ptr<DecoderProcess> decoder = startOn(path("long.wav"));
        QVERIFY(decoder);
        const Heard heard = listen(*decoder, 1, 1500000000LL);
        QVERIFY(heard.ended);
        QVERIFY(heard.firstStampByEpoch.count(1));
        QCOMPARE(heard.firstStampByEpoch.at(1), 1500000000LL);
        QCOMPARE(heard.bytesByEpoch.at(1), 44100u / 2 * 4);
    }

    // A seek that comes before the file has prerolled waits for it, and then counts the same.
    void seeksBeforeItHasPrerolled()
    {
        std::unique_ptr<DecoderProcess> decoder = startOn(path("long.wav"));
        QVERIFY(decoder);
        QVERIFY(decoder->send({Kind::Seek, 0, 1, 1500000000LL, 0, {}}));
        const Heard heard = listen(*decoder, 1);
        QVERIFY(heard.ended);
        QCOMPARE(heard.firstStampByEpoch.at(1), 1500000000LL);
        QCOMPARE(heard.bytesByEpoch.at(1), 44100u / 2 * 4);
    }

    // Bytes that no demuxer takes: the error a damaged or unknown file gives in the player.
    void namesAFileThatIsNotMedia()
    {
        std::unique_ptr<DecoderProcess> decoder = startOn(path("noise.wav"));
        QVERIFY(decoder);
        const Heard heard = listen(*decoder);
        QVERIFY(heard.error);
        QCOMPARE(heard.error->code, std::uint32_t(ErrorDomain::Stream));
        QVERIFY(!heard.ended);
    }

    // A decoder that crashes is gone at once; one that hangs (stopped) is noticed at the bound
    // and killed; either way it is reaped.
    void diesOrHangs_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("crashes") << SIGSEGV;
        QTest::newRow("hangs") << SIGSTOP;
    }
    void diesOrHangs()
    {
        QFETCH(int, signal);
        std::unique_ptr<DecoderProcess> decoder = startOn(path("long.wav"));
        QVERIFY(decoder);
        ::kill(decoder->pid(), signal);
        Message message;
        DecoderProcess::Next next = DecoderProcess::Next::Message;
        const auto start = Clock::now();
        // What it sent before the signal may still be read; then silence or its end.
        while (next == DecoderProcess::Next::Message)
            next = decoder->next(message, in(300));
        const auto waited = Clock::now() - start;
        QCOMPARE(int(next), int(signal == SIGSEGV ? DecoderProcess::Next::Gone
                                                  : DecoderProcess::Next::TimedOut));
        QVERIFY(waited < std::chrono::milliseconds(1000));
        const pid_t pid = decoder->pid();
        decoder->kill();
        QVERIFY(WIFSIGNALED(decoder->exitStatus()));
        QCOMPARE(WTERMSIG(decoder->exitStatus()), signal == SIGSEGV ? SIGSEGV : SIGKILL);
        QVERIFY(gone(pid));
    }

    // The decoder is not told where the user's display, bus or sound server is; GStreamer's own
    // settings reach it.
    void knowsNothingOfTheSession()
    {
        qputenv("DISPLAY", ":77");
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nowhere/bus");
        qputenv("PULSE_SERVER", "unix:/nowhere/native");
        qputenv("GST_DEBUG_NO_COLOR", "1");
        std::string why;
        std::unique_ptr<DecoderProcess> decoder = DecoderProcess::start(helper(), &why);
        qunsetenv("DISPLAY");
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qunsetenv("PULSE_SERVER");
        QVERIFY(decoder);
        Message ready;
        QCOMPARE(int(decoder->next(ready, in(5000))), int(DecoderProcess::Next::Message));
        QFile environment(QStringLiteral("/proc/%1/environ").arg(decoder->pid()));
        QVERIFY(environment.open(QIODevice::ReadOnly));
        const QList<QByteArray> variables = environment.readAll().split('\0');
        QVERIFY(variables.contains("GST_DEBUG_NO_COLOR=1"));
        for (const QByteArray& variable : variables) {
            QVERIFY2(!variable.startsWith("DISPLAY=") && !variable.startsWith("DBUS_SESSION") &&
                         !variable.startsWith("PULSE_SERVER="),
                     variable.constData());
        }
    }

    // The pool hands over the decoder it started ahead and starts the next; one that died while
    // it waited is replaced by one started then; none is left when the pool goes.
    void poolOfOne()
    {
        auto pool = std::make_unique<DecoderPool>(helper());
        std::string why;
        std::unique_ptr<DecoderProcess> first = pool->take(in(5000), &why);
        QVERIFY2(first, why.c_str());
        QVERIFY(pool->ahead());
        const pid_t ahead = pool->ahead()->pid();
        std::unique_ptr<DecoderProcess> second = pool->take(in(5000), &why);
        QVERIFY(second);
        QCOMPARE(second->pid(), ahead);
        QVERIFY(pool->ahead() && pool->ahead()->pid() != ahead);

        ::kill(pool->ahead()->pid(), SIGKILL);
        std::unique_ptr<DecoderProcess> third = pool->take(in(5000), &why);
        QVERIFY(third);
        const int file = ::open(QFile::encodeName(path("tone.wav")).constData(), O_RDONLY);
        QVERIFY(third->open(file, 0));
        ::close(file);
        QVERIFY(listen(*third).ended);

        const pid_t left = pool->ahead()->pid();
        pool.reset();
        QVERIFY(gone(left));
    }

    // A peer that says what no decoder says is refused, and ended.
    void refusesWhatNoDecoderSends()
    {
        const QString script = path("liar.sh");
        QVERIFY(fixtures::writeBytes(script, "#!/bin/sh\nprintf 'hello' >&3\nexec sleep 30\n"));
        QVERIFY(QFile::setPermissions(script, QFile::ReadOwner | QFile::ExeOwner));
        std::string why;
        std::unique_ptr<DecoderProcess> liar = DecoderProcess::start(
            QFile::encodeName(script).toStdString(), &why);
        QVERIFY(liar);
        Message message;
        QCOMPARE(int(liar->next(message, in(5000))), int(DecoderProcess::Next::Refused));
        liar->kill();
        QVERIFY(WIFSIGNALED(liar->exitStatus()));
    }

    // A player killed outright leaves no decoder behind: a process of this test starts one,
    // prints its pid, and is killed with SIGKILL.
    void noDecoderOutlivesThePlayer()
    {
        QProcess owner;
        owner.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--own-a-decoder"), path("long.wav")});
        QVERIFY(owner.waitForReadyRead(10000));
        const pid_t decoderPid = owner.readLine().trimmed().toInt();
        QVERIFY(decoderPid > 0);
        QVERIFY(!gone(decoderPid));
        ::kill(pid_t(owner.processId()), SIGKILL);
        QVERIFY(owner.waitForFinished(5000));
        QTRY_VERIFY_WITH_TIMEOUT(gone(decoderPid), 5000);
    }
};

// The owner of noDecoderOutlivesThePlayer: a decoder on the file, its pid on stdout, and then
// nothing until it is killed.
int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--own-a-decoder") == 0) {
        QCoreApplication app(argc, argv);
        std::unique_ptr<DecoderProcess> decoder = startOn(QString::fromLocal8Bit(argv[2]));
        if (!decoder)
            return 1;
        std::printf("%d\n", int(decoder->pid()));
        std::fflush(stdout);
        pause();
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestDecoderProcess test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_decoderprocess.moc"
