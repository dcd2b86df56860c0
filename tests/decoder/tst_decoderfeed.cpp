// The player's end of a decoder process in a real pipeline: an appsrc fed by the real
// gorble-decoder, through audioconvert into an appsink, plays a file to its end, seeks, and
// reports a decoder that dies or spins as a damaged file on the bus (the device's own mapping
// gives 265), while one that only waits (a read that hangs) is waited for and let go at once
// when the pipeline ends.
#include "media/base/MciResults.h"
#include "media/decoder/DecoderProcess.h"
#include "media/gst/DecoderFeed.h"
#include "media/gst/GstErrors.h"
#include "media/gst/PrerollWait.h"
#include "media/gst/TagReader.h"

#include "CoverMp3.h"
#include "DecoderFixtures.h"
#include "FormatCorpus.h"
#include "MediaFixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

using namespace decoderwire;
using Clock = std::chrono::steady_clock;
using decodertest::gone;

namespace {

std::unique_ptr<DecoderProcess> decoderFor(const QString& path, const std::string& helper = {})
{
    const std::string program = helper.empty() ? decodertest::decoderProgram() : helper;
    std::unique_ptr<DecoderProcess> decoder = DecoderProcess::start(program, nullptr);
    Message ready;
    if (!decoder ||
        decoder->next(ready, Clock::now() + std::chrono::seconds(5)) !=
            DecoderProcess::Next::Message ||
        ready.kind != Kind::Ready)
        return nullptr;
    // The synthesiser searches the data folders for its soundfont, as the player asks where its
    // build names one file by default (Debian testing's does, and that file is installed).
    return decodertest::handFile(std::move(decoder), path, SearchSoundfont);
}

// appsrc (the decoder) ! audioconvert ! appsink, as fast as it goes.
struct Chain {
    GstElement* pipeline = nullptr;
    GstElement* sink = nullptr;
    pid_t decoder = -1;

    explicit Chain(std::unique_ptr<DecoderProcess> process,
                   int spinBoundMs = DecoderFeed::kSpinBoundMs,
                   int prepareBoundMs = DecoderFeed::kPrepareBoundMs)
    {
        pipeline = gst_pipeline_new(nullptr);
        GstElement* source = gst_element_factory_make("appsrc", nullptr);
        GstElement* convert = gst_element_factory_make("audioconvert", nullptr);
        sink = gst_element_factory_make("appsink", nullptr);
        g_object_set(sink, "sync", FALSE, nullptr);
        gst_bin_add_many(GST_BIN(pipeline), source, convert, sink, nullptr);
        gst_element_link_many(source, convert, sink, nullptr);
        decoder = process->pid();
        DecoderFeed::attach(GST_APP_SRC(source), std::move(process), spinBoundMs, prepareBoundMs);
    }
    ~Chain()
    {
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
    }
    Chain(const Chain&) = delete;
    Chain& operator=(const Chain&) = delete;

    // The first error or the end, within the bound; nullptr when neither came.
    GstMessage* outcome(int ms)
    {
        GstBus* bus = gst_element_get_bus(pipeline);
        GstMessage* message = gst_bus_timed_pop_filtered(
            bus, GstClockTime(ms) * GST_MSECOND,
            GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_EOS));
        gst_object_unref(bus);
        return message;
    }

    // The bytes that reach the sink up to its end, and the time of the first.
    std::uint64_t drain(GstClockTime& first)
    {
        std::uint64_t bytes = 0;
        first = GST_CLOCK_TIME_NONE;
        while (
            GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 5 * GST_SECOND)) {
            GstBuffer* buffer = gst_sample_get_buffer(sample);
            if (first == GST_CLOCK_TIME_NONE)
                first = GST_BUFFER_PTS(buffer);
            bytes += gst_buffer_get_size(buffer);
            gst_sample_unref(sample);
        }
        return bytes;
    }
};

Failure failureOf(GstMessage* error)
{
    return GstErrors::fromMessage(error, nullptr, false);
}

} // namespace

class TestDecoderFeed : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

private Q_SLOTS:
    void initTestCase()
    {
        gst_init(nullptr, nullptr);
        gst_pb_utils_init();
        QVERIFY(fixtures::writeWav(path("long.wav"), 2000));
        QVERIFY(fixtures::writeBytes(path("noise.wav"), QByteArray(4096, '\x5a')));
        QVERIFY(fixtures::writeMidi(path("song.mid")));
        QVERIFY(QDir().mkpath(path("no-soundfonts")));
        // A peer that says Ready as a decoder does and then loops without end.
        QByteArray ready(32, '\0');
        ready[0] = 1;
        QString octal;
        for (const char byte : ready)
            octal += QStringLiteral("\\%1").arg(int(std::uint8_t(byte)), 3, 8, QLatin1Char('0'));
        QVERIFY(fixtures::writeBytes(
            path("spinner.sh"),
            ("#!/bin/sh\nprintf '" + octal + "' >&3\nwhile :; do :; done\n").toLatin1()));
        QVERIFY(QFile::setPermissions(path("spinner.sh"), QFile::ReadOwner | QFile::ExeOwner));
    }

    // To the end, every sample, with the length the decoder told.
    void playsToTheEnd()
    {
        Chain chain(decoderFor(path("long.wav")));
        gst_element_set_state(chain.pipeline, GST_STATE_PLAYING);
        GstClockTime first = 0;
        QCOMPARE(chain.drain(first), 2u * 44100 * 4);
        QCOMPARE(first, GstClockTime(0));
        gint64 duration = -1;
        QVERIFY(gst_element_query_duration(chain.pipeline, GST_FORMAT_TIME, &duration));
        QCOMPARE(duration, gint64(2 * GST_SECOND));
        GstMessage* end = chain.outcome(5000);
        QVERIFY(end);
        QCOMPARE(GST_MESSAGE_TYPE(end), GST_MESSAGE_EOS);
        gst_message_unref(end);
    }

    // The tags reach the bus as a demuxer's would: what the device reads from them is the
    // file's title, both artists and the whole picture.
    void tagsOnTheBus()
    {
        const QByteArray picture = covermp3::picture(100 * 1024);
        if (!covermp3::write(path("cover.mp3"), picture))
            QSKIP("gst-launch-1.0 with lamemp3enc is not available");
        Chain chain(decoderFor(path("cover.mp3")));
        gst_element_set_state(chain.pipeline, GST_STATE_PLAYING);
        GstBus* bus = gst_element_get_bus(chain.pipeline);
        MediaTags tags;
        while (GstMessage* message = gst_bus_timed_pop_filtered(
                   bus, 5 * GST_SECOND,
                   GstMessageType(GST_MESSAGE_TAG | GST_MESSAGE_EOS | GST_MESSAGE_ERROR))) {
            const bool tag = GST_MESSAGE_TYPE(message) == GST_MESSAGE_TAG;
            if (tag) {
                GstTagList* list = nullptr;
                gst_message_parse_tag(message, &list);
                media::mergeTags(tags, list);
                gst_tag_list_unref(list);
            }
            gst_message_unref(message);
            if (!tag)
                break;
        }
        gst_object_unref(bus);
        QCOMPARE(tags.title, QStringLiteral("Gorble"));
        QCOMPARE(tags.artists, (QStringList{"Bazzo", "Gorble"}));
        QCOMPARE(tags.picture.size(), picture.size());
        QVERIFY(tags.picture == picture);
    }

    // A seek of the pipeline reaches the decoder: what plays starts there.
    void seeks()
    {
        Chain chain(decoderFor(path("long.wav")));
        gst_element_set_state(chain.pipeline, GST_STATE_PAUSED);
        QCOMPARE(gst_element_get_state(chain.pipeline, nullptr, nullptr, 5 * GST_SECOND),
                 GST_STATE_CHANGE_SUCCESS);
        QVERIFY(gst_element_seek_simple(chain.pipeline, GST_FORMAT_TIME,
                                        GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                        gint64(1500 * GST_MSECOND)));
        gst_element_set_state(chain.pipeline, GST_STATE_PLAYING);
        GstClockTime first = 0;
        QCOMPARE(chain.drain(first), 44100u / 2 * 4);
        QCOMPARE(first, GstClockTime(1500 * GST_MSECOND));
    }

    // The decoder's own word on a file that is not media, and a decoder that crashes or spins:
    // each ends the stream with an error whose failure the device names as it would today.
    void failsAsADamagedFile_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("failure");
        QTest::newRow("not media") << "noise" << int(Failure::UnknownFormat);
        QTest::newRow("crashes") << "segv" << int(Failure::Damaged);
        QTest::newRow("spins") << "spin" << int(Failure::Damaged);
    }
    void failsAsADamagedFile()
    {
        QFETCH(QString, how);
        QFETCH(int, failure);
        std::unique_ptr<DecoderProcess> decoder =
            how == "noise" ? decoderFor(path("noise.wav"))
            : how == "spin"
                ? decoderFor(path("long.wav"), QFile::encodeName(path("spinner.sh")).toStdString())
                : decoderFor(path("long.wav"));
        QVERIFY(decoder);
        if (how == "segv")
            ::kill(decoder->pid(), SIGSEGV);
        Chain chain(std::move(decoder), 300, 300);
        QElapsedTimer clock;
        clock.start();
        gst_element_set_state(chain.pipeline, GST_STATE_PAUSED);
        GstMessage* error = chain.outcome(5000);
        QVERIFY(error);
        QCOMPARE(GST_MESSAGE_TYPE(error), GST_MESSAGE_ERROR);
        QCOMPARE(int(failureOf(error)), failure);
        gst_message_unref(error);
        QVERIFY(clock.elapsed() < 3000);
        if (how != "noise")
            QTRY_VERIFY_WITH_TIMEOUT(gone(chain.decoder), 2000);
        QCOMPARE(int(MciResults::of(Failure::Damaged).code), 265);
    }

    // The device's own preroll wait on the feed: the failure it names for each file is the one
    // it names today (a synthesiser without a soundfont included, which takes the decoder's
    // word on what was missing).
    void theDevicesWaitReadsIt_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("soundfonts");
        QTest::addColumn<int>("failure");
        QTest::newRow("wav") << "long.wav" << true << int(Failure::None);
        QTest::newRow("not media") << "noise.wav" << true << int(Failure::UnknownFormat);
        QTest::newRow("midi") << "song.mid" << true << int(Failure::None);
        QTest::newRow("midi without a soundfont")
            << "song.mid" << false << int(Failure::NoSoundfont);
    }
    void theDevicesWaitReadsIt()
    {
        QFETCH(QString, file);
        QFETCH(bool, soundfonts);
        QFETCH(int, failure);
        const QByteArray shared = qgetenv("XDG_DATA_DIRS");
        if (!soundfonts)
            qputenv("XDG_DATA_DIRS", QFile::encodeName(path("no-soundfonts")));
        std::unique_ptr<DecoderProcess> decoder = decoderFor(m_dir.filePath(file));
        if (!soundfonts)
            qputenv("XDG_DATA_DIRS", shared);
        QVERIFY(decoder);
        Chain chain(std::move(decoder));
        const PrerollWait::Outcome outcome = PrerollWait(chain.pipeline, chain.sink).run(5000);
        QCOMPARE(int(outcome.failure), failure);
        QCOMPARE(outcome.ready, failure == int(Failure::None));
    }

    // A decoder that waits without using the processor (stopped here, as a read in a share that
    // hangs stands) is no damaged file: no error comes; the pipeline's end does not wait for it
    // and the decoder goes with the source.
    void waitsForADecoderThatWaits()
    {
        std::unique_ptr<DecoderProcess> decoder = decoderFor(path("long.wav"));
        QVERIFY(decoder);
        ::kill(decoder->pid(), SIGSTOP);
        auto chain = std::make_unique<Chain>(std::move(decoder), 200);
        const pid_t pid = chain->decoder;
        gst_element_set_state(chain->pipeline, GST_STATE_PAUSED);
        GstMessage* nothing = chain->outcome(1000);
        QVERIFY(!nothing);
        QElapsedTimer clock;
        clock.start();
        chain.reset();
        QVERIFY(clock.elapsed() < 500);
        QTRY_VERIFY_WITH_TIMEOUT(gone(pid), 2000);
    }
};

QTEST_GUILESS_MAIN(TestDecoderFeed)
#include "tst_decoderfeed.moc"
